#pragma once
// The texts the program shows in the user's language. Our own texts are Japanese;
// a system that does not speak Japanese gets the English file beside the
// executable. Qt's own texts (standard buttons, the print and print-preview
// dialogs) are English unless Qt's translation of them is loaded too: for a
// Japanese window that is "qtbase_ja" from the system's translations folder
// (Debian's qttranslations5-l10n).

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QTranslator>

class QCoreApplication;

class CQvzTranslations
{
public:
    // Loads and installs on `app` what `system` calls for; `ownEnglishFile` is the
    // English file's path without ".qm" (that file and no other name is read). A file that does not load is logged and
    // left out: the window then shows the texts in their source language.
    void Install(QCoreApplication &app, const QLocale &system, const QString &ownEnglishFile);

    bool OwnLoaded() const { return !m_own.isEmpty(); }
    bool PlatformLoaded() const { return !m_platform.isEmpty(); }

    // Qt's own translations folder.
    static QString PlatformFolder();

private:
    // Far beyond the English file's few hundred kilobytes.
    static constexpr qint64 kMaxOwnTranslationBytes = qint64(16) * 1024 * 1024;

    QByteArray m_ownBytes; // what m_own reads from, for as long as it is loaded
    QTranslator m_own;
    QTranslator m_platform;
};
