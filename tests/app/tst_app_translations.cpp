// The texts loaded at start for the system's language: our English file where the
// system does not speak Japanese; Qt's own Japanese texts (standard buttons, print
// dialogs) where it does, so a Japanese window shows no English "Cancel".

#include "app/QvzTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QtTest>

class TestAppTranslations : public QObject
{
    Q_OBJECT

private slots:
    void loadedForTheSystemLanguage_data();
    void loadedForTheSystemLanguage();
};

void TestAppTranslations::loadedForTheSystemLanguage_data()
{
    QTest::addColumn<QLocale>("system");
    QTest::addColumn<bool>("own");
    QTest::addColumn<bool>("platform");
    QTest::addColumn<QString>("cancel");
    QTest::addColumn<QString>("close");

    QTest::newRow("Japanese: Qt's Japanese texts") << QLocale(QLocale::Japanese, QLocale::Japan) << false << true
                                                  << QStringLiteral("キャンセル") << QStringLiteral("閉じる");
    QTest::newRow("English: our English file") << QLocale(QLocale::English, QLocale::UnitedStates) << true << false
                                               << QStringLiteral("Cancel") << QStringLiteral("Close");
    QTest::newRow("German: English too") << QLocale(QLocale::German, QLocale::Germany) << true << false
                                         << QStringLiteral("Cancel") << QStringLiteral("Close");
}

void TestAppTranslations::loadedForTheSystemLanguage()
{
    QFETCH(QLocale, system);
    QFETCH(bool, own);
    QFETCH(bool, platform);
    QFETCH(QString, cancel);
    QFETCH(QString, close);

    const QString english = qEnvironmentVariable("MESHLOOK_BIN_DIR") + QStringLiteral("/Meshlook_en");
    {
        CQvzTranslations translations;
        translations.Install(*QCoreApplication::instance(), system, english);
        QCOMPARE(translations.OwnLoaded(), own);
        QVERIFY2(translations.PlatformLoaded() == platform, qPrintable(CQvzTranslations::PlatformFolder()));

        QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Close);
        QCOMPARE(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')), cancel);
        QCOMPARE(box.button(QDialogButtonBox::Close)->text().remove(QLatin1Char('&')), close);
    }
    // Gone with the object: the next row starts from the source texts.
    QDialogButtonBox box(QDialogButtonBox::Cancel);
    QCOMPARE(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
}

QTEST_MAIN(TestAppTranslations)
#include "tst_app_translations.moc"
