// The program entry: one instance per user, the English texts unless the system
// speaks Japanese, the main window, the event loop.

#include "QVZmonitor.h"
#include "QvzSingleApplication.h"
#include "QvzTranslations.h"

#include "common/QvzFolders.h"
#include "common/QvzLog.h"
#include "views/QvzTestHooks.h"
#include "views/QvzUserDialogs.h"

#include <QDebug>
#include <QDir>
#include <QLocale>
#include <QLoggingCategory>

#include <unistd.h>

#include <csignal>
#include <memory>

int main(int argc, char *argv[])
{
    // A write past the user's file-size limit (ulimit -f) would end the program with
    // SIGXFSZ, a printout or a save left half written and no word said. Ignored, the
    // write fails with EFBIG and takes the path of every failed write: a save keeps the
    // old file, a printout says it could not be written. (Before any thread starts, so
    // every thread has it so.)
    std::signal(SIGXFSZ, SIG_IGN);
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
    QvzSingleApplication app(argc, argv);
    if (app.isStarted())
        return 0;

    CQvzTranslations translations;
    translations.Install(app, QLocale::system(),
                         QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_APPLICATION) + QDir::separator()
                             + QCoreApplication::applicationName() + QStringLiteral("_en"));

    // A harness driving the program (MESHLOOK_TEST_HOOKS=1) answers its boxes and
    // dialogs itself, over standard input and output.
    const bool hooks = qEnvironmentVariable("MESHLOOK_TEST_HOOKS") == QLatin1String("1");
    CQvzScriptedUserDialogs scripted;
    StQvzMonitorOptions options;
    if (hooks)
        options.dialogs = &scripted;
    int result = 0;
    {
        QVZmonitor window(options);
        // Qt's file dialogs, the print dialog's own included, keep their state in the
        // program's folder (the application's names are set by now).
        QvzGuardFileDialogState();
        QObject::connect(&window, &QVZmonitor::quit, &app, &QApplication::quit);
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
    }
    return result;
}
