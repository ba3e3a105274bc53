#include "QvzTranslations.h"

#include "common/QvzLog.h"

#include <QCoreApplication>
#include <QLibraryInfo>

void CQvzTranslations::Install(QCoreApplication &app, const QLocale &system, const QString &ownEnglishFile)
{
    if (system.language() != QLocale::Japanese) {
        // English everywhere: Qt's own texts are English already.
        if (m_own.load(ownEnglishFile))
            app.installTranslator(&m_own);
        else
            qCDebug(lcDebug) << "翻訳ファイルのロードに失敗";
        return;
    }
    if (m_platform.load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                        PlatformFolder()))
        app.installTranslator(&m_platform);
    else
        qCWarning(lcApp) << "Qt's Japanese texts (qtbase_ja) are not in" << PlatformFolder()
                         << "- its standard buttons and print dialogs stay English";
}

QString CQvzTranslations::PlatformFolder()
{
    return QLibraryInfo::location(QLibraryInfo::TranslationsPath);
}
