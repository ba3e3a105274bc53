// The data folder as the window leaves it at start: the temporaries of saves cut
// short are gone before any component reads its files; every other file stays.

#include "WindowUnderTest.h"

#include "views/QvzUserDialogs.h"
#include "common/QvzFolders.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>

class TestAppDataFolder : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void leftoversOfCutShortSavesAreRemovedAtStart();

private:
    CQvzScriptedUserDialogs m_dialogs;
};

void TestAppDataFolder::initTestCase()
{
    WindowTest::UseOwnHome();
    QCoreApplication::setOrganizationName(QStringLiteral("Korvane"));
    QCoreApplication::setApplicationName(QStringLiteral("Meshlook"));
}

void TestAppDataFolder::leftoversOfCutShortSavesAreRemovedAtStart()
{
    const QString data = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA);
    QVERIFY(!data.isEmpty());
    QVERIFY(QDir().mkpath(data));
    // Saves cut short, and copies brought in by File > Open and the label import cut short.
    const QStringList leftovers{"snapshot.nms.xlhMMl", "history.csv.iyMtWE", "label_setting.nml.QwErTy",
                                ".snapshot.nms.aBcDeF", ".label_setting.nml.zYxWvU"};
    const QStringList kept{"snapshot.nms", "snapshot.nms.bad", "snapshot.nms.backup", "history.csv",
                           ".snapshot.nms.backup"};
    for (const QString &name : leftovers + kept) {
        QFile file(QDir(data).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
    }

    auto window = std::make_unique<QVZmonitor>(WindowTest::Options(&m_dialogs, QByteArray::fromHex("020000000001")));
    // (The window may have made files of its own meanwhile.)
    for (const QString &name : leftovers)
        QVERIFY2(!QFile::exists(QDir(data).filePath(name)), qPrintable(name));
    for (const QString &name : kept)
        QVERIFY2(QFile::exists(QDir(data).filePath(name)), qPrintable(name));
    window.reset();
    QDir(data).removeRecursively();
}

QTEST_MAIN(TestAppDataFolder)
#include "tst_app_datafolder.moc"
