// The data folder as the window leaves it at start: the temporaries of saves cut
// short are gone before any component reads its files; every other file stays,
// whatever its name.

#include "WindowUnderTest.h"

#include "views/QvzUserDialogs.h"
#include "common/QvzFolders.h"
#include "common/QvzSavedFiles.h"
#include "common/QvzWholeFile.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <memory>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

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
    // Files of the user's, named as the program's own files and copies, and as
    // temporaries of any saver: none is the program's to remove.
    const QStringList kept{"snapshot.nms",          "snapshot.nms.bad",        "snapshot.nms.backup",
                           "history.csv",           ".snapshot.nms.backup",    "label_setting.nml.MyCopy",
                           "snapshot.nms.OldOne",   "label_setting.nml.OldOne", "snapshot.nms.xlhMMl",
                           ".label_setting.nml.zYxWvU", "history.csv.Before"};
    for (const QString &name : kept) {
        QFile file(QDir(data).filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(name.toUtf8());
    }
    // A run killed while it saved three files and brought a snapshot in.
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        QvzRemoveSaveLeftovers(data);
        std::vector<std::unique_ptr<QvzWholeFile>> saves;
        for (const char *name : {"snapshot.nms", "history.csv", "label_setting.nml", "snapshot.nms.bak"}) {
            saves.push_back(std::make_unique<QvzWholeFile>(QDir(data).filePath(QLatin1String(name))));
            if (!saves.back()->open() || !saves.back()->write(QByteArray(4096, 'x')))
                ::_exit(1);
        }
        ::_exit(0);
    }
    int status = -1;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    const QStringList before = QDir(data).entryList(QDir::Files | QDir::Hidden);
    QStringList leftovers;
    for (const QString &name : before) {
        if (!kept.contains(name) && name.endsWith(QLatin1String(".saving")))
            leftovers.append(name);
    }
    QCOMPARE(leftovers.size(), 4);

    auto window = std::make_unique<QVZmonitor>(WindowTest::Options(&m_dialogs, QByteArray::fromHex("020000000001")));
    // (The window may have made files of its own meanwhile.)
    for (const QString &name : leftovers)
        QVERIFY2(!QFile::exists(QDir(data).filePath(name)), qPrintable(name));
    for (const QString &name : kept) {
        QFile file(QDir(data).filePath(name));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(name));
        if (name != QLatin1String("snapshot.nms") && name != QLatin1String("history.csv"))
            QCOMPARE(file.readAll(), name.toUtf8());
    }
    window.reset();
    QDir(data).removeRecursively();
}

QTEST_MAIN(TestAppDataFolder)
#include "tst_app_datafolder.moc"
