// The files Qt reads for the program through its own INI reader. The state Qt's file
// dialogs keep: whatever lies in Qt's own place for it (~/.config/QtProject.conf) or in
// the program's, a real file dialog of the dialog seam opens, and Qt's own INI reader
// only ever reads what the program's reader read and its writer wrote. The desktop's
// kdeglobals, which Qt's KDE theme reads as the application is built: whatever it
// holds, the program starts.

#include "views/QvzUserDialogs.h"

#include "common/QvzIniFormat.h"

#include "support/OwnXServer.h"
#include "support/OwnTestHome.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QTimer>
#include <QtTest>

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

// Puts `bytes` at `path` as `kind` says: "file" a regular file, "fifo" a FIFO in its
// place, "fifo lock" the bytes and a FIFO in place of its lock file.
bool Place(const QString &path, const QString &kind, const QByteArray &bytes)
{
    QFile::remove(path);
    QFile::remove(path + QStringLiteral(".lock"));
    if (kind == QLatin1String("fifo"))
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    if (kind == QLatin1String("fifo lock") && ::mkfifo(QFile::encodeName(path + QStringLiteral(".lock")).constData(), 0600) != 0)
        return false;
    return WriteFile(path, bytes);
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
    void plainTextsAreKeptAndNothingElse();
    void folderThatCannotHoldTheStateFallsBack();
    void desktopThemeFileNeverStopsTheStart_data();
    void desktopThemeFileNeverStopsTheStart();

private:
    QString OwnStatePath() const { return QvzFileDialogStateFolder() + QStringLiteral("/QtProject.conf"); }
    // Where Qt keeps the dialogs' state unless told otherwise.
    QString m_qtPlace;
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
    QVERIFY(QDir().mkpath(QvzFileDialogStateFolder()));
}

void TestViewsQtFiles::realDialogOpensWhateverTheStateHolds_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("state");
    QTest::newRow("garbled object, last folder") << "open" << "file"
                                                 << QByteArray("[FileDialog]\nlastVisited=" + kGarbled + "\n");
    QTest::newRow("garbled object in the history list")
        << "open" << "file" << QByteArray("[FileDialog]\nhistory=file:///tmp, " + kGarbled + "\n");
    QTest::newRow("garbled date") << "open" << "file"
                                  << QByteArray("[FileDialog]\nviewMode=@DateTime(\\0\\0\\0\\xff\\xff)\n");
    QTest::newRow("garbled object, save dialog") << "save" << "file"
                                                 << QByteArray("[FileDialog]\nqtVersion=" + kGarbled + "\n");
    QTest::newRow("garbled object, folder chooser") << "folder" << "file"
                                                    << QByteArray("[FileDialog]\nsidebarWidth=" + kGarbled + "\n");
    QTest::newRow("garbled header state")
        << "open" << "file"
        << QByteArray("[FileDialog]\ntreeViewHeader=@ByteArray(\\0\\0\\0\\xff\\xff\\xff\\xff\\xff\\0\\0\\0\\x4)\n");
    QTest::newRow("garbled old whole state")
        << "open" << "file" << QByteArray("[Qt]\nfiledialog=@ByteArray(\\0\\0\\0\\xbe\\xff\\xff\\xff\\xff)\n");
    QTest::newRow("huge value") << "open" << "file"
                                << QByteArray("[FileDialog]\nlastVisited=" + QByteArray(4 << 20, 'x') + "\n");
    QTest::newRow("FIFO in its place") << "open" << "fifo" << QByteArray();
    QTest::newRow("FIFO in place of its lock file") << "open" << "fifo lock"
                                                    << QByteArray("[FileDialog]\nviewMode=Detail\n");
}

// The dialog opens (it is found shown, then cancelled) in a child process, which a
// crash or a blocked open would end; Qt's own place is never read nor written.
void TestViewsQtFiles::realDialogOpensWhateverTheStateHolds()
{
    QFETCH(QString, dialog);
    QFETCH(QString, kind);
    QFETCH(QByteArray, state);
    QVERIFY(Place(m_qtPlace, kind, state));
    QVERIFY(Place(OwnStatePath(), kind, state));
    const QString screenshot = QDir::current().filePath(QStringLiteral("filedialogstate.png"));
    const bool first = QTest::currentDataTag() == QLatin1String("garbled object, last folder");
    const int code = InChild([&] {
        bool shown = false;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                auto *open = qobject_cast<QFileDialog *>(widget);
                if (!open || !open->isVisible())
                    continue;
                shown = true;
                if (first)
                    open->grab().save(screenshot);
                open->reject();
            }
        });
        look.start(20);
        CQvzUserDialogs real;
        const QString folder = QDir::homePath();
        const QString chosen = dialog == QLatin1String("save")     ? real.GetSaveFileName(nullptr, "Save", folder, "*")
                               : dialog == QLatin1String("folder") ? real.GetExistingDirectory(nullptr, "Folder", folder)
                                                                   : real.GetOpenFileName(nullptr, "Open", folder, "*");
        return shown && chosen.isEmpty() ? 0 : 1;
    });
    QCOMPARE(code, 0);
    if (kind == QLatin1String("fifo"))
        QVERIFY(IsFifo(m_qtPlace));
    else
        QCOMPARE(ReadFile(m_qtPlace), state);
    if (kind == QLatin1String("fifo lock"))
        QVERIFY(IsFifo(m_qtPlace + QStringLiteral(".lock")));
    // What is left in the program's own place is a regular file its reader takes whole.
    QVERIFY(!IsFifo(OwnStatePath()) && !IsFifo(OwnStatePath() + QStringLiteral(".lock")));
    QVERIFY(QFileInfo(OwnStatePath()).size() < 64 * 1024);
}

// The texts a dialog keeps go on to the next dialog; byte arrays and objects do not,
// and a file holding an object is kept as ".bad" first. Both scopes of QSettings are
// the program's folder.
void TestViewsQtFiles::plainTextsAreKeptAndNothingElse()
{
    const QString path = OwnStatePath();
    const QByteArray before = "[FileDialog]\nhistory=file:///a, file:///b c\nlastVisited=file:///a\n"
                              "qtVersion=5.15.8\nshortcuts=file:, file:///root\nsidebarWidth=115\n"
                              "treeViewHeader=@ByteArray(\\0\\0\\0\\xff)\nviewMode=Detail\nlater=" + kGarbled + "\n"
                              "[Qt]\nfiledialog=@ByteArray(\\0\\0\\0\\xbe)\n";
    QVERIFY(Place(path, QStringLiteral("file"), before));
    QFile::remove(path + QStringLiteral(".bad"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("written as objects, left out: FileDialog/later")));
    QVERIFY(QvzGuardFileDialogState());
    QSettings::SettingsMap expected{
        {QStringLiteral("FileDialog/history"), QStringList{"file:///a", "file:///b c"}},
        {QStringLiteral("FileDialog/lastVisited"), QStringLiteral("file:///a")},
        {QStringLiteral("FileDialog/qtVersion"), QStringLiteral("5.15.8")},
        {QStringLiteral("FileDialog/shortcuts"), QStringList{"file:", "file:///root"}},
        {QStringLiteral("FileDialog/sidebarWidth"), QStringLiteral("115")},
        {QStringLiteral("FileDialog/viewMode"), QStringLiteral("Detail")}};
    QByteArray text;
    QVERIFY(QvzIniWriteMap(expected, &text));
    QCOMPARE(ReadFile(path), text);
    QCOMPARE(ReadFile(path + QStringLiteral(".bad")), before);
    // The dialogs' form (native) and the INI form (".ini") alike.
    for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope}) {
        QCOMPARE(QSettings(QSettings::NativeFormat, scope, QStringLiteral("QtProject")).fileName(), path);
        QCOMPARE(QFileInfo(QSettings(QSettings::IniFormat, scope, QStringLiteral("QtProject")).fileName()).path(),
                 QvzFileDialogStateFolder());
    }
    // Read again: nothing to change, nothing kept again.
    QFile::remove(path + QStringLiteral(".bad"));
    QVERIFY(QvzGuardFileDialogState());
    QCOMPARE(ReadFile(path), text);
    QVERIFY(!QFile::exists(path + QStringLiteral(".bad")));
}

// A folder that cannot be made (a file holds its name): QSettings is pointed where no
// file can be, and a real dialog still opens.
void TestViewsQtFiles::folderThatCannotHoldTheStateFallsBack()
{
    const QString folder = QvzFileDialogStateFolder();
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(WriteFile(folder, "not a folder"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot hold a safe state")));
    const bool guarded = QvzGuardFileDialogState();
    QVERIFY(QFile::remove(folder));
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(!guarded);
    QVERIFY(QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName().startsWith(QStringLiteral("/dev/null/")));
    QVERIFY(QSettings(QSettings::SystemScope, QStringLiteral("QtProject")).fileName().startsWith(QStringLiteral("/dev/null/")));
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
    QVERIFY(Place(config + QStringLiteral("/kdeglobals"), kind, settings));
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
