// The one write path of the program's files: a save or an append cut short by the disk
// (a file-size limit, a disk that fills up) is reported and leaves the old file as it
// was, byte for byte, with nothing beside it.

#include <QtTest>

#include "common/QvzWholeFile.h"
#include "support/CutWrites.h"
#include "support/FileKind.h"
#include "support/RootTests.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList Entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The disk cuts every write after `room` bytes: "limit" as ulimit -f does, "full" as a
// full disk does.
struct Cut {
    std::unique_ptr<CFileSizeLimit> limit;
    std::unique_ptr<CDiskFull> full;
    bool IsSet() const { return !limit || limit->IsSet(); }
};

std::unique_ptr<Cut> CutAfter(const QString &how, qint64 room)
{
    auto cut = std::make_unique<Cut>();
    if (how == QLatin1String("limit"))
        cut->limit = std::make_unique<CFileSizeLimit>(static_cast<rlim_t>(room));
    else
        cut->full = std::make_unique<CDiskFull>(room);
    return cut;
}

} // namespace

class TestCommonWholeFile : public QObject
{
    Q_OBJECT

private slots:
    void cutSave_data();
    void cutSave();
    void cutAppend_data();
    void cutAppend();
    void wholeSaveKeepsPermissionsAndLinks();
    void replacesOnlyAFile_data();
    void replacesOnlyAFile();
};

void TestCommonWholeFile::cutSave_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("size"); // of the new content; the disk takes one byte less
    for (const char *how : {"limit", "full"}) {
        QTest::addRow("%s, one write", how) << QString::fromLatin1(how) << 1000;
        QTest::addRow("%s, many writes", how) << QString::fromLatin1(how) << 258098;
    }
}

void TestCommonWholeFile::cutSave()
{
    QFETCH(QString, how);
    QFETCH(int, size);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("label_setting.nml"));
    const QByteArray old(300, 'o');
    QVERIFY(WriteAll(path, old));
    const QByteArray bytes(size, 'n');

    bool saved = true;
    QString error;
    bool streamed = true;
    {
        const auto cut = CutAfter(how, size - 1);
        QVERIFY(cut->IsSet());
        saved = bool(QvzSaveWholeFile(path, bytes, &error));
        // The same through the streaming form, in pieces as a copy writes.
        QvzWholeFile file(path);
        streamed = file.open();
        for (int at = 0; streamed && at < size; at += 65536)
            streamed = file.write(bytes.mid(at, 65536));
        streamed = streamed && file.commit();
    }
    QVERIFY(!saved);
    QVERIFY(!streamed);
    QVERIFY2(!error.isEmpty(), "no reason given");
    QCOMPARE(CutWritesReadAll(path), old);
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("label_setting.nml")});

    // With room enough the same save is whole.
    QVERIFY(QvzSaveWholeFile(path, bytes));
    QCOMPARE(CutWritesReadAll(path), bytes);
    QCOMPARE(Entries(dir.path()), QStringList{QStringLiteral("label_setting.nml")});
}

void TestCommonWholeFile::cutAppend_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("limit") << QStringLiteral("limit");
    QTest::newRow("full") << QStringLiteral("full");
}

void TestCommonWholeFile::cutAppend()
{
    QFETCH(QString, how);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("log.txt"));
    const QByteArray old("2026/01/01 00:00:00 started\n");
    QVERIFY(WriteAll(path, old));
    const QByteArray record(5000, 'r');
    bool appended = true;
    QString error;
    {
        const auto cut = CutAfter(how, how == QLatin1String("limit") ? old.size() + 100 : 100);
        QVERIFY(cut->IsSet());
        appended = QvzAppendWholeFile(path, record, &error);
    }
    QVERIFY(!appended);
    QVERIFY(!error.isEmpty());
    QCOMPARE(CutWritesReadAll(path), old);
    QVERIFY(QvzAppendWholeFile(path, record));
    QCOMPARE(CutWritesReadAll(path), old + record);
}

void TestCommonWholeFile::wholeSaveKeepsPermissionsAndLinks()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString real = dir.filePath(QStringLiteral("real.csv"));
    QVERIFY(WriteAll(real, "old"));
    QVERIFY(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
    const QString link = dir.filePath(QStringLiteral("link.csv"));
    QVERIFY(QFile::link(real, link));
    QVERIFY(QvzSaveWholeFile(link, "new"));
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(CutWritesReadAll(real), QByteArray("new"));
    QCOMPARE(QFile::permissions(real) & 0x0777,
             QFileDevice::Permissions(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup) & 0x0777);
}

// A save replaces a file or makes one; anything else at the path (or named by a link
// there) is refused with its kind, and stays as it was: never a regular file in a
// device's place.
void TestCommonWholeFile::replacesOnlyAFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("fault");
    QTest::newRow("a FIFO") << "fifo" << int(EQvzSaveFault::kFifo);
    QTest::newRow("a socket") << "socket" << int(EQvzSaveFault::kSocket);
    QTest::newRow("a device node") << "device" << int(EQvzSaveFault::kDevice);
    QTest::newRow("a folder") << "folder" << int(EQvzSaveFault::kFolder);
    QTest::newRow("a link to a device node") << "link to a device" << int(EQvzSaveFault::kDevice);
    QTest::newRow("a link to a FIFO") << "link to a fifo" << int(EQvzSaveFault::kFifo);
    QTest::newRow("a link to a folder") << "link to a folder" << int(EQvzSaveFault::kFolder);
}

void TestCommonWholeFile::replacesOnlyAFile()
{
    QFETCH(QString, kind);
    QFETCH(int, fault);
    if (kind.contains(QLatin1String("device")) && ::geteuid() != 0)
        MESHLOOK_SKIP_NEEDS_ROOT("a device node is made by root only");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.csv"));
    QVERIFY(MakeFileKindAt(path, kind));
    const QString node = kind.startsWith(QLatin1String("link ")) ? path + QStringLiteral(".node") : path;
    struct stat before {};
    QCOMPARE(::lstat(QFile::encodeName(node).constData(), &before), 0);
    const QStringList entries = Entries(dir.path());

    const StQvzSaveResult saved = QvzSaveWholeFile(path, "new");
    QVERIFY(!saved);
    QCOMPARE(int(saved.fault), fault);
    QCOMPARE(saved.path, path);
    QVERIFY2(saved.userText().contains(path), qPrintable(saved.userText()));
    struct stat after {};
    QCOMPARE(::lstat(QFile::encodeName(node).constData(), &after), 0);
    QCOMPARE(after.st_ino, before.st_ino);
    QCOMPARE(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
    QCOMPARE(Entries(dir.path()), entries);
}

QTEST_GUILESS_MAIN(TestCommonWholeFile)
#include "tst_common_wholefile.moc"
