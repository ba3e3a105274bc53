// The leftovers of saves cut short, told from the user's own files in the data folder,
// and a faulty file kept aside before it is written over.

#include <QtTest>

#include "common/QvzRegularFile.h"
#include "common/QvzSavedFiles.h"
#include "common/QvzWholeFile.h"
#include "support/FifoTrap.h"
#include "support/FileSizeLimit.h"

#include <QBuffer>
#include <QDir>
#include <QTextStream>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <memory>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<cannot open>");
}

bool WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Saved the way every saved file is: a temporary renamed over the file.
bool Save(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

class TestCommonSavedFiles : public QObject
{
    Q_OBJECT

private slots:
    void usersFilesAreKept_data();
    void usersFilesAreKept();
    void onlyTheVeryFileMadeIsRemoved();
    void recordLineCutShortIsTakenBack();
    void keepFileAsBad_data();
    void keepFileAsBad();
    void keptCopyOutlivesTheNextSave();
    void keptCopyOfALinkIsItsBytes_data();
    void keptCopyOfALinkIsItsBytes();
    void onlyRegularFilesAreOpened();
    void fifoIsMovedAsideUnopened_data();
    void fifoIsMovedAsideUnopened();
    void boundedLines_data();
    void boundedLines();
};

namespace {

// What a save killed part-way leaves: the temporary made and half written, never renamed.
// The save runs in a child that dies at once, as a killed program would.
bool LeaveKilledSave(const QString &folder, const QStringList &files)
{
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        QvzRemoveSaveLeftovers(folder);
        std::vector<std::unique_ptr<QvzWholeFile>> saves;
        for (const QString &file : files) {
            saves.push_back(std::make_unique<QvzWholeFile>(QDir(folder).filePath(file)));
            if (!saves.back()->open() || !saves.back()->write(QByteArray(5000, 'x')))
                ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QStringList Entries(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.removeAll(QFileInfo(QvzStagingRecordPath(folder)).fileName());
    names.sort();
    return names;
}

} // namespace

void TestCommonSavedFiles::usersFilesAreKept_data()
{
    QTest::addColumn<QString>("name");
    // Copies a user keeps beside the program's files, whatever they are called.
    QTest::newRow("a copy of the label file") << "label_setting.nml.MyCopy";
    QTest::newRow("an old snapshot") << "snapshot.nms.OldOne";
    QTest::newRow("an old label file") << "label_setting.nml.OldOne";
    QTest::newRow("a backup") << "snapshot.nms.backup";
    QTest::newRow("a copy from before") << "history.csv.Before";
    QTest::newRow("a hidden copy of six letters") << ".snapshot.nms.xlhMMl";
    QTest::newRow("a name as Qt draws a temporary") << "history.txt.iyMtWE";
    QTest::newRow("a name as this program draws a temporary") << ".snapshot.nms.0123456789abcdef.saving";
}

// The sweep at start removes what a killed save left, and nothing a user made: a name
// proves nothing, so files named like a temporary of any saver stay.
void TestCommonSavedFiles::usersFilesAreKept()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(WriteAll(dir.filePath(QStringLiteral("snapshot.nms")), "saved"));
    QVERIFY(WriteAll(dir.filePath(name), name.toUtf8()));
    QVERIFY(LeaveKilledSave(dir.path(), {QStringLiteral("snapshot.nms"), QStringLiteral("label_setting.nml")}));
    QCOMPARE(Entries(dir.path()).size(), 4);

    const QStringList removed = QvzRemoveSaveLeftovers(dir.path());
    QCOMPARE(removed.size(), 2);
    QStringList expected{name, QStringLiteral("snapshot.nms")};
    expected.sort();
    QCOMPARE(Entries(dir.path()), expected);
    QCOMPARE(ReadAll(dir.filePath(name)), name.toUtf8());
    QCOMPARE(ReadAll(dir.filePath(QStringLiteral("snapshot.nms"))), QByteArray("saved"));
    // Nothing left to do the second time; a folder that does not exist is no failure.
    QVERIFY(QvzRemoveSaveLeftovers(dir.path()).isEmpty());
    QVERIFY(QvzRemoveSaveLeftovers(dir.filePath(QStringLiteral("missing"))).isEmpty());
    QvzStartStagingRecord(QString());
}

// A leftover the record names that a user has since replaced with a file of the same
// name is the user's file, and stays; the record's own saves, ended, leave nothing.
void TestCommonSavedFiles::onlyTheVeryFileMadeIsRemoved()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(LeaveKilledSave(dir.path(), {QStringLiteral("snapshot.nms")}));
    const QStringList left = Entries(dir.path());
    QCOMPARE(left.size(), 1);
    const QString leftover = dir.filePath(left.first());
    QVERIFY(QFile::remove(leftover));
    QVERIFY(WriteAll(leftover, "the user's"));

    QVERIFY(QvzRemoveSaveLeftovers(dir.path()).isEmpty());
    QCOMPARE(ReadAll(leftover), QByteArray("the user's"));
    // Saves that end, whole or cancelled, leave neither a file nor a line of the record.
    QVERIFY(QvzSaveWholeFile(dir.filePath(QStringLiteral("history.csv")), "a,b\n"));
    {
        QvzWholeFile dropped(dir.filePath(QStringLiteral("history.txt")));
        QVERIFY(dropped.open());
        QVERIFY(dropped.write("half"));
    }
    QCOMPARE(Entries(dir.path()), (QStringList{left.first(), QStringLiteral("history.csv")}));
    QCOMPARE(QFileInfo(QvzStagingRecordPath(dir.path())).size(), qint64(0));
    QvzStartStagingRecord(QString());
}

// A line of the record the disk cuts short is taken back: the next save's line starts a
// line of its own, so a kill still leaves that save's temporary to the sweep. (Only the
// save whose line was cut is unknown to the record, and its temporary stays.)
void TestCommonSavedFiles::recordLineCutShortIsTakenBack()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.path();
    const pid_t child = ::fork();
    QVERIFY(child >= 0);
    if (child == 0) {
        QvzRemoveSaveLeftovers(folder);
        QvzWholeFile before(QDir(folder).filePath(QStringLiteral("snapshot.nms")));
        QvzWholeFile cut(QDir(folder).filePath(QStringLiteral("label_setting.nml")));
        QvzWholeFile after(QDir(folder).filePath(QStringLiteral("history.csv")));
        if (!before.open() || !before.write(QByteArray(5000, 'x')))
            ::_exit(1);
        {
            // Room for the start of one more line of the record.
            CFileSizeLimit limit(static_cast<rlim_t>(QFileInfo(QvzStagingRecordPath(folder)).size() + 20));
            if (!limit.IsSet() || !cut.open())
                ::_exit(2);
        }
        if (!after.open() || !after.write(QByteArray(5000, 'x')))
            ::_exit(3);
        ::_exit(0); // killed: no save ends
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY(WIFEXITED(status));
    QCOMPARE(WEXITSTATUS(status), 0);
    QCOMPARE(Entries(folder).size(), 3);

    const QStringList removed = QvzRemoveSaveLeftovers(folder);
    QCOMPARE(removed.size(), 2);
    const QStringList left = Entries(folder);
    QCOMPARE(left.size(), 1);
    QVERIFY2(left.first().startsWith(QLatin1String(".label_setting.nml.")), qPrintable(left.first()));
    QvzStartStagingRecord(QString());
}

void TestCommonSavedFiles::keepFileAsBad_data()
{
    QTest::addColumn<QByteArray>("file");   // "" for none, "<dir>" for a folder in its place
    QTest::addColumn<QByteArray>("older");  // an older kept copy, "" for none
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QByteArray>("bad");    // ".bad" afterwards, "" for none
    QTest::addColumn<QByteArray>("second"); // ".bad.2" afterwards, "" for none

    QTest::newRow("a file is kept") << QByteArray("faulty") << QByteArray() << true << QByteArray("faulty")
                                    << QByteArray();
    QTest::newRow("an older copy stays, the new one takes the next name")
        << QByteArray("faulty 2") << QByteArray("faulty 1") << true << QByteArray("faulty 1") << QByteArray("faulty 2");
    QTest::newRow("an empty file is kept") << QByteArray("<empty>") << QByteArray() << true << QByteArray("<empty>")
                                           << QByteArray();
    QTest::newRow("no file: nothing to keep") << QByteArray() << QByteArray("faulty 1") << true << QByteArray("faulty 1")
                                              << QByteArray();
    QTest::newRow("a folder cannot be kept; the older copy stays")
        << QByteArray("<dir>") << QByteArray("faulty 1") << false << QByteArray("faulty 1") << QByteArray();
}

void TestCommonSavedFiles::keepFileAsBad()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, older);
    QFETCH(bool, kept);
    QFETCH(QByteArray, bad);
    QFETCH(QByteArray, second);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("snapshot.nms"));
    if (file == "<dir>")
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("snapshot.nms")));
    else if (file == "<empty>")
        QVERIFY(WriteAll(path, QByteArray()));
    else if (!file.isEmpty())
        QVERIFY(WriteAll(path, file));
    if (!older.isEmpty())
        QVERIFY(WriteAll(path + QStringLiteral(".bad"), older));

    QCOMPARE(QvzKeepFileAsBad(path), kept);
    const auto expect = [](const QString &name, const QByteArray &bytes) {
        if (bytes.isEmpty())
            return !QFileInfo::exists(name);
        return ReadAll(name) == (bytes == "<empty>" ? QByteArray() : bytes);
    };
    QVERIFY(expect(path + QStringLiteral(".bad"), bad));
    QVERIFY(expect(path + QStringLiteral(".bad.2"), second));
    // The file itself is where it was, and nothing else is left beside it.
    if (!file.isEmpty() && file != "<dir>")
        QCOMPARE(ReadAll(path), file == "<empty>" ? QByteArray() : file);
    QStringList names = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral("snapshot.nms"));
    names.removeAll(QStringLiteral("snapshot.nms.bad"));
    names.removeAll(QStringLiteral("snapshot.nms.bad.2"));
    QVERIFY2(names.isEmpty(), qPrintable(names.join(QLatin1Char(' '))));
}

void TestCommonSavedFiles::keptCopyOutlivesTheNextSave()
{
    // The saves that follow must reach neither kept copy.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("snapshot.nms"));
    QVERIFY(WriteAll(path, "faulty"));
    QVERIFY(QvzKeepFileAsBad(path));
    QVERIFY(Save(path, "written"));
    QCOMPARE(ReadAll(path), QByteArray("written"));
    QCOMPARE(ReadAll(path + QStringLiteral(".bad")), QByteArray("faulty"));
    // Kept again: a copy of the file as it is now, beside the first.
    QVERIFY(QvzKeepFileAsBad(path));
    QVERIFY(Save(path, "written again"));
    QCOMPARE(ReadAll(path + QStringLiteral(".bad")), QByteArray("faulty"));
    QCOMPARE(ReadAll(path + QStringLiteral(".bad.2")), QByteArray("written"));
}

void TestCommonSavedFiles::keptCopyOfALinkIsItsBytes_data()
{
    QTest::addColumn<bool>("wholeFileSave"); // saved after through QvzWholeFile, else QSaveFile
    QTest::newRow("saved as the program saves") << true;
    QTest::newRow("saved as QSettings saves") << false;
}

// A settings file kept as a link to the user's own file: the kept copy holds the bytes
// the link led to, and the save that follows (which writes the file the link names)
// leaves it as it was.
void TestCommonSavedFiles::keptCopyOfALinkIsItsBytes()
{
    QFETCH(bool, wholeFileSave);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString real = dir.filePath(QStringLiteral("mine/Meshlook.conf"));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("mine")));
    QVERIFY(WriteAll(real, "[General]\nvalue=@Variant(garbled)\n"));
    const QString path = dir.filePath(QStringLiteral("Meshlook.conf"));
    QVERIFY(QFile::link(real, path));

    QVERIFY(QvzKeepFileAsBad(path));
    const QString bad = path + QStringLiteral(".bad");
    QVERIFY2(!QFileInfo(bad).isSymLink(), qPrintable(QFileInfo(bad).symLinkTarget()));
    QVERIFY(wholeFileSave ? bool(QvzSaveWholeFile(path, "[General]\n")) : Save(path, "[General]\n"));
    QVERIFY(QFileInfo(path).isSymLink());
    QCOMPARE(ReadAll(real), QByteArray("[General]\n"));
    QCOMPARE(ReadAll(bad), QByteArray("[General]\nvalue=@Variant(garbled)\n"));
}

// A FIFO in place of a file would block open() until a writer came; a directory
// reads as nothing. Neither may be taken for a file, and the check must not hang.
void TestCommonSavedFiles::onlyRegularFilesAreOpened()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString plain = dir.filePath("plain.ini");
    {
        QFile f(plain);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[a]\nb=1\n");
    }
    const QString fifo = dir.filePath("fifo.ini");
    QVERIFY(FifoTrap::Make(fifo));
    const QString link = dir.filePath("link.ini");
    QVERIFY(QFile::link(plain, link));
    const QString absent = dir.filePath("absent.ini");

    QFile file(plain);
    QVERIFY(QvzOpenRegularFile(file, QIODevice::ReadOnly | QIODevice::Text));
    QCOMPARE(file.readAll(), QByteArray("[a]\nb=1\n"));
    file.close();
    QFile viaLink(link);
    QVERIFY(QvzOpenRegularFile(viaLink));
    QCOMPARE(viaLink.size(), qint64(8));

    for (const QString &path : {fifo, dir.path(), absent, QString()}) {
        QFile other(path);
        bool opened = true;
        bool regular = true;
        // A check that opened the FIFO would wait there for a writer: the trap lets it
        // go after the bound, and the row fails instead of hanging the run.
        QVERIFY2(FifoTrap::RunsWithin(
                     [&] {
                         opened = QvzOpenRegularFile(other);
                         regular = QvzIsRegularFile(path);
                     },
                     10000, {fifo}),
                 qPrintable(QStringLiteral("blocked on %1").arg(path)));
        QVERIFY2(!opened, qPrintable(path));
        QVERIFY(!other.isOpen());
        QVERIFY(!regular);
    }
    QFile writer(plain);
    QVERIFY(!QvzOpenRegularFile(writer, QIODevice::WriteOnly));

    QVERIFY(QvzIsRegularFile(plain));
    QVERIFY(QvzIsRegularFile(link));
    QVERIFY(QvzIsRegularFileOrAbsent(plain));
    QVERIFY(QvzIsRegularFileOrAbsent(absent));
    bool fifoTaken = true;
    QVERIFY2(FifoTrap::RunsWithin([&] { fifoTaken = QvzIsRegularFileOrAbsent(fifo); }, 10000, {fifo}),
             "blocked on the FIFO");
    QVERIFY(!fifoTaken);
    QVERIFY(!QvzIsRegularFileOrAbsent(dir.path()));
}

void TestCommonSavedFiles::fifoIsMovedAsideUnopened_data()
{
    QTest::addColumn<QByteArray>("older"); // an older kept copy, "" for none
    QTest::newRow("no older copy") << QByteArray();
    QTest::newRow("an older copy stays") << QByteArray("faulty 1");
}

// Keeping a FIFO by copying it would wait for a writer for ever, at start: it holds
// nothing of ours and is moved aside as it is, so the save after it can go on.
void TestCommonSavedFiles::fifoIsMovedAsideUnopened()
{
    QFETCH(QByteArray, older);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("snapshot.nms"));
    const QString bad = path + QStringLiteral(".bad");
    QVERIFY(FifoTrap::Make(path));
    if (!older.isEmpty())
        QVERIFY(WriteAll(bad, older));

    bool kept = false;
    QVERIFY2(FifoTrap::RunsWithin([&] { kept = QvzKeepFileAsBad(path); }, 10000, {path}),
             "keeping a FIFO aside blocked");
    QVERIFY(kept);
    // An older copy keeps its name; the FIFO takes the next.
    if (!older.isEmpty())
        QCOMPARE(ReadAll(bad), older);
    QVERIFY(FifoTrap::IsFifo(older.isEmpty() ? bad : bad + QStringLiteral(".2")));
    QVERIFY(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink());
    QVERIFY(Save(path, "written"));
    QCOMPARE(ReadAll(path), QByteArray("written"));
}

void TestCommonSavedFiles::boundedLines_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("bound");
    QTest::addColumn<QStringList>("lines"); // the lines read, then "<too long>" or "<end>"

    QTest::newRow("lines within the bound") << QByteArray("abc\nde\n") << 3 << QStringList{"abc", "de", "<end>"};
    QTest::newRow("a last line without a line feed") << QByteArray("abc\nde") << 3 << QStringList{"abc", "de", "<end>"};
    QTest::newRow("an empty line") << QByteArray("\n\nx") << 3 << QStringList{"", "", "x", "<end>"};
    QTest::newRow("one byte over") << QByteArray("abc\nabcd\nx\n") << 3 << QStringList{"abc", "<too long>"};
    QTest::newRow("one byte over at the end") << QByteArray("abcd") << 3 << QStringList{"<too long>"};
    QTest::newRow("far over, no line feed") << QByteArray(100000, 'a') << 16 << QStringList{"<too long>"};
}

// One line longer than its bound is refused without being held whole; the bytes and
// the text stream agree, a CR LF counting as the line end of a text line.
void TestCommonSavedFiles::boundedLines()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, bound);
    QFETCH(QStringList, lines);
    for (const bool text : {false, true}) {
        QByteArray input = bytes;
        if (text)
            input.replace("\n", "\r\n");
        QBuffer buffer(&input);
        QVERIFY(buffer.open(QIODevice::ReadOnly));
        QTextStream stream(&buffer);
        QStringList read;
        for (;;) {
            QString line;
            QByteArray raw;
            const EQvzLine got = text ? QvzReadBoundedLine(stream, bound, &line) : QvzReadBoundedLine(buffer, bound, &raw);
            if (got == EQvzLine::End) {
                read << QStringLiteral("<end>");
                break;
            }
            if (got == EQvzLine::TooLong) {
                read << QStringLiteral("<too long>");
                break;
            }
            if (!text) {
                QVERIFY(raw.size() <= bound);
                line = QString::fromLatin1(raw);
            }
            read << line;
        }
        QCOMPARE(read, lines);
        // An over-long first line is not read past its bound and a byte or two.
        if (!text && lines == QStringList{QStringLiteral("<too long>")})
            QVERIFY(buffer.pos() <= bound + 2);
    }
}

QTEST_GUILESS_MAIN(TestCommonSavedFiles)

#include "tst_common_savedfiles.moc"
