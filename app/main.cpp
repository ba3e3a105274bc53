// The program entry: one instance per user, the English texts unless the system
// speaks Japanese, the main window, the event loop.

#include "QVZmonitor.h"
#include "QvzSingleApplication.h"
#include "QvzTranslations.h"

#include "common/QvzFolders.h"
#include "common/QvzLocalTime.h"
#include "common/QvzLog.h"
#include "common/QvzTiming.h"
#include "common/QvzWindowWait.h"
#include "views/QvzTestHooks.h"
#include "views/QvzUserDialogs.h"

#include <QCommandLineParser>
#include <QDebug>
#include <QDir>
#include <QLocale>
#include <QLoggingCategory>

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

namespace {

// What the command line may name: nothing, or the snapshot file to start from. Qt's
// own options (-platform, -style, ...) are taken by the application object before.
// Help goes to standard output (0); anything else, a word too many or an option not
// known, is refused with the usage on standard error (2), before a window opens.
QString HelpText()
{
    return QCoreApplication::translate("main", "使い方: %1 [SNAPSHOT-FILE]\n"
                                               "ネットワークのスイッチとアクセスポイントを監視し、管理します。\n\n"
                                               "  SNAPSHOT-FILE  起動時に読み込むスナップショットファイル\n"
                                               "  -h, --help     この説明を表示して終了します\n")
        .arg(QCoreApplication::applicationName());
}

int ReadCommandLine(const QStringList &arguments, QString *snapshotFile)
{
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    parser.addOption(help);
    QString error;
    if (!parser.parse(arguments))
        error = parser.errorText();
    else if (parser.isSet(help)) {
        std::fputs(qUtf8Printable(HelpText()), stdout);
        return -1;
    } else if (parser.positionalArguments().size() > 1)
        error = QCoreApplication::translate("main", "スナップショットファイルは1つだけ指定できます。");
    if (!error.isEmpty()) {
        std::fprintf(stderr, "%s\n%s", qUtf8Printable(error), qUtf8Printable(HelpText()));
        return 2;
    }
    if (!parser.positionalArguments().isEmpty())
        *snapshotFile = parser.positionalArguments().constFirst();
    return 0;
}

// Qt's own command-line options, which the application object takes before the
// program reads its line: those that name a value (as "-name value" or
// "-name=value", with one dash or two) and those that stand alone.
bool IsQtValueOption(const QString &name)
{
    static const QStringList names{
        QStringLiteral("platform"),      QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
        QStringLiteral("plugin"),        QStringLiteral("qwindowgeometry"),    QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"),  QStringLiteral("session"),            QStringLiteral("display"),
        QStringLiteral("geometry"),      QStringLiteral("title"),              QStringLiteral("name"),
        QStringLiteral("icon"),          QStringLiteral("style"),              QStringLiteral("stylesheet"),
        QStringLiteral("qmljsdebugger"), QStringLiteral("visual")};
    return names.contains(name);
}

bool IsQtFlagOption(const QString &name)
{
    static const QStringList names{QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
                                   QStringLiteral("dograb"),  QStringLiteral("sync"),        QStringLiteral("testability")};
    return names.contains(name);
}

// The command line less Qt's own options, as the application object would leave it.
QStringList WithoutQtOptions(const QStringList &arguments)
{
    QStringList ours;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (i == 0 || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("--")) {
            ours << argument;
            continue;
        }
        QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const bool valueGiven = name.contains(QLatin1Char('='));
        name = name.section(QLatin1Char('='), 0, 0);
        if (IsQtValueOption(name)) {
            if (!valueGiven)
                ++i;
        } else if (!IsQtFlagOption(name)) {
            ours << argument;
        }
    }
    return ours;
}

// Whether a window system may be reached: without one the application object ends
// the program before it returns.
bool MayHaveDisplay(const QStringList &arguments)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        return true;
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb")) && !platform.startsWith(QLatin1String("wayland")))
        return true;
    for (const QString &argument : arguments) {
        if (argument.startsWith(QLatin1String("-platform")) || argument.startsWith(QLatin1String("--platform")))
            return true;
    }
    return false;
}

// Help, and a line that is refused, are answered before any window system is needed:
// a terminal without a display gets its answer too. Where a display may be reached, a
// refusal is left to the reading after the application object, which knows Qt's
// options exactly; help is given here in either case. Empty: go on; else the exit code.
std::optional<int> AnswerBeforeTheWindowSystem(int argc, char *argv[])
{
    // The application object may take options out of the array it is given: it gets
    // a copy, so the real one reaches the window's application whole.
    int copyCount = argc;
    std::vector<char *> copy(argv, argv + argc);
    copy.push_back(nullptr);
    QCoreApplication early(copyCount, copy.data());
    CQvzTranslations translations;
    translations.Install(early, QLocale::system(),
                         QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_APPLICATION) + QDir::separator()
                             + QCoreApplication::applicationName() + QStringLiteral("_en"));
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const QStringList ours = WithoutQtOptions(arguments);
    QCommandLineParser parser;
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QString());
    parser.addOption(help);
    const bool parsed = parser.parse(ours);
    if (parsed && parser.isSet(help)) {
        std::fputs(qUtf8Printable(HelpText()), stdout);
        return 0;
    }
    if (MayHaveDisplay(arguments))
        return std::nullopt;
    QString snapshotFile;
    if (const int done = ReadCommandLine(ours, &snapshotFile))
        return done < 0 ? 0 : done;
    return std::nullopt;
}

} // namespace

int main(int argc, char *argv[])
{
    // A write past the user's file-size limit (ulimit -f) would end the program with
    // SIGXFSZ, a printout or a save left half written and no word said. Ignored, the
    // write fails with EFBIG and takes the path of every failed write: a save keeps the
    // old file, a printout says it could not be written. (Before any thread starts, so
    // every thread has it so.)
    std::signal(SIGXFSZ, SIG_IGN);
    // The local zone is read once, not looked at again at every time shown.
    QvzPinLocalTimeZone();
    // Nothing here draws through OpenGL, yet Qt's X11 plugin loads an OpenGL
    // integration (and with it Mesa and LLVM, some 40 MB) unless told not to. A user
    // who wants one still chooses it by setting the variable.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", QByteArrayLiteral("none"));
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    // Every layer's step-by-step tracing is off in the program users run: at rest it
    // would write a line per search reply. QT_LOGGING_RULES, which Qt reads after
    // these rules, turns it on again, e.g. "meshlook.*.debug=true". Warnings and
    // errors are never filtered.
    QLoggingCategory::setFilterRules(QStringLiteral("meshlook.*.debug=false"));
    // Qt's KDE theme reads the desktop's kdeglobals through Qt's own INI reader as the
    // application is built; one it must not read makes the program take the generic theme.
    QvzAvoidUnsafeThemeFiles();
    // Qt's file dialogs, the print dialog's own included, neither read nor write their
    // state (nor take its lock) anywhere: before any QSettings is made.
    QvzKeepQtSettingsOffDisk();
    if (const std::optional<int> answered = AnswerBeforeTheWindowSystem(argc, argv))
        return *answered;
    QvzSingleApplication app(argc, argv);
    CQvzTranslations translations;
    translations.Install(app, QLocale::system(),
                         QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_APPLICATION) + QDir::separator()
                             + QCoreApplication::applicationName() + QStringLiteral("_en"));
    // The command line is read before the running instance is asked, so help and a
    // refused argument answer even while another window is open.
    QString snapshotFile;
    // -1: help was asked for and given.
    if (const int done = ReadCommandLine(QCoreApplication::arguments(), &snapshotFile))
        return done < 0 ? 0 : done;
    if (app.isStarted())
        return 0;

    // A harness driving the program (MESHLOOK_TEST_HOOKS=1) answers its boxes and
    // dialogs itself, over standard input and output.
    const bool hooks = qEnvironmentVariable("MESHLOOK_TEST_HOOKS") == QLatin1String("1");
    CQvzScriptedUserDialogs scripted;
    StQvzMonitorOptions options;
    options.useArguments = true;
    options.arguments = QStringList{QCoreApplication::applicationFilePath()};
    if (!snapshotFile.isNull())
        options.arguments << snapshotFile;
    if (hooks)
        options.dialogs = &scripted;
    int result = 0;
    {
        QVZmonitor window(options);
        QObject::connect(&window, &QVZmonitor::quit, &app, &QApplication::quit);
        QObject::connect(&window, &QVZmonitor::closing, [] { QvzWindowWait::EndProgramWithin(QvzTiming::Ms(QvzTiming::ProgramEndLimit)); });
        std::unique_ptr<CQvzTestHooks> testHooks;
        if (hooks) {
            testHooks.reset(new CQvzTestHooks(window, scripted));
            testHooks->StartReading(STDIN_FILENO);
        }
        window.show();
        window.AdjustScreen();
        QFont font;
        font.setFamily(QStringLiteral("Meiryo UI"));
        QApplication::setFont(font);
        result = app.exec();
        // Ended without the window's close (the application quit otherwise): bounded alike.
        QvzWindowWait::EndProgramWithin(QvzTiming::Ms(QvzTiming::ProgramEndLimit));
    }
    return result;
}
