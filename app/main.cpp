// The program entry: one instance per user, the English texts unless the system
// speaks Japanese, the main window, the event loop.

#include "QVZmonitor.h"
#include "QvzSingleApplication.h"

#include "common/QvzFolders.h"
#include "common/QvzLog.h"
#include "views/QvzTestHooks.h"

#include <QDebug>
#include <QDir>
#include <QLocale>
#include <QTranslator>

#include <unistd.h>

#include <memory>

int main(int argc, char *argv[])
{
    QCoreApplication::setAttribute(Qt::AA_EnableHighDpiScaling);
    QvzSingleApplication app(argc, argv);
    if (app.isStarted())
        return 0;

    QTranslator translator;
    if (QLocale::system().language() != QLocale::Japanese) {
        const QString file = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_APPLICATION) + QDir::separator()
            + QCoreApplication::applicationName() + QStringLiteral("_en");
        if (!translator.load(file))
            qCDebug(lcDebug) << "翻訳ファイルのロードに失敗";
        app.installTranslator(&translator);
    }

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
