#include "QvzTranslations.h"

#include "common/QvzLog.h"
#include "common/QvzUserFile.h"

#include <QCoreApplication>
#include <QLibraryInfo>

void CQvzTranslations::Install(QCoreApplication &app, const QLocale &system, const QString &ownEnglishFile)
{
    if (system.language() != QLocale::Japanese) {
        // English everywhere: Qt's own texts are English already. The file is read
        // through the one face: whatever stands beside the executable under its name
        // (a FIFO, a device) is refused without waiting, and only a regular file's bytes
        // of a translation's size reach the translator, which keeps using them.
        if (QvzUserFile(ownEnglishFile + QStringLiteral(".qm"), kMaxOwnTranslationBytes).read(&m_ownBytes)
                == EQvzUserFileRead::kRead
            && m_own.load(reinterpret_cast<const uchar *>(m_ownBytes.constData()), m_ownBytes.size()))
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
