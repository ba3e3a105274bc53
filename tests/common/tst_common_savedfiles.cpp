// The leftovers of saves cut short, told from the user's own files in the data folder,
// and a faulty file kept aside before it is written over.

#include <QtTest>

#include "common/QvzRegularFile.h"
#include "common/QvzSavedFiles.h"
#include "support/FifoTrap.h"

#include <QBuffer>
#include <QDir>
#include <QTextStream>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sys/stat.h>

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
    void leftoverNames_data();
    void leftoverNames();
    void removesOnlyLeftoverFiles();
    void temporariesQtMakesAreTakenForLeftovers_data();
    void temporariesQtMakesAreTakenForLeftovers();
    void keepFileAsBad_data();
    void keepFileAsBad();
    void keptCopyOutlivesTheNextSave();
    void onlyRegularFilesAreOpened();
    void fifoIsMovedAsideUnopened_data();
    void fifoIsMovedAsideUnopened();
    void boundedLines_data();
    void boundedLines();
};

void TestCommonSavedFiles::leftoverNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("leftover");

    // Cut-short saves (the first two as found after killed saves).
    QTest::newRow("snapshot save") << "snapshot.nms.xlhMMl" << true;
    QTest::newRow("history save") << "history.csv.iyMtWE" << true;
    QTest::newRow("history text save") << "history.txt.aBcDeF" << true;
    QTest::newRow("label file save") << "label_setting.nml.QwErTy" << true;
    QTest::newRow("settings save") << "setting.ini.zZzZzZ" << true;
    QTest::newRow("VLAN list save") << "vlan_setting.ini.mnoPqr" << true;
    QTest::newRow("upper-case run inside") << "snapshot.nms.bACKUP" << true;
    // Copies brought into the data folder, cut short (staged hidden beside the file).
    QTest::newRow("a snapshot opened") << ".snapshot.nms.xlhMMl" << true;
    QTest::newRow("a label file imported") << ".label_setting.nml.QwErTy" << true;
    QTest::newRow("the snapshot kept at an interface change, staged") << ".snapshot.nms.bak.aBcDeF" << true;

    // The files themselves and what the system or the user keeps beside them.
    QTest::newRow("the snapshot itself") << "snapshot.nms" << false;
    QTest::newRow("a faulty file kept aside") << "snapshot.nms.bad" << false;
    QTest::newRow("the snapshot kept at an interface change") << "snapshot.nms.bak" << false;
    QTest::newRow("the user's backup") << "snapshot.nms.backup" << false;
    QTest::newRow("the user's BACKUP") << "snapshot.nms.BACKUP" << false;
    QTest::newRow("the user's Backup") << "history.csv.Backup" << false;
    QTest::newRow("five letters") << "snapshot.nms.xlhMM" << false;
    QTest::newRow("seven letters") << "snapshot.nms.xlhMMlq" << false;
    QTest::newRow("a digit") << "snapshot.nms.xlh1Ml" << false;
    QTest::newRow("a sign") << "snapshot.nms.xlh-Ml" << false;
    QTest::newRow("a letter beyond ASCII") << "snapshot.nms.xlhMM\u00e9" << false;
    QTest::newRow("no point before the letters") << "snapshot.nmsaxlhMMl" << false;
    QTest::newRow("a file not saved by us") << "notes.nms.xlhMMl" << false;
    QTest::newRow("a name differing in case") << "Snapshot.nms.xlhMMl" << false;
    QTest::newRow("behind the kept copy") << "snapshot.nms.bad.xlhMMl" << false;
    QTest::newRow("the user's hidden backup") << ".snapshot.nms.backup" << false;
    QTest::newRow("two points before the name") << "..snapshot.nms.xlhMMl" << false;
    QTest::newRow("a hidden file not saved by us") << ".notes.nms.xlhMMl" << false;
    QTest::newRow("hidden, behind the kept copy") << ".snapshot.nms.bad.xlhMMl" << false;
    QTest::newRow("a hidden file, the name alone") << ".snapshot.nms" << false;
    QTest::newRow("the letters alone") << "xlhMMl" << false;
}

void TestCommonSavedFiles::leftoverNames()
{
    QFETCH(QString, name);
    QFETCH(bool, leftover);
    QCOMPARE(QvzIsSaveLeftover(name, QvzSavedDataFiles()), leftover);
}

void TestCommonSavedFiles::removesOnlyLeftoverFiles()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList files{"snapshot.nms",        "snapshot.nms.xlhMMl", "snapshot.nms.bad", "snapshot.nms.backup",
                            "history.csv",         "history.csv.iyMtWE",  "setting.ini.zZzZzZ", "notes.txt",
                            ".snapshot.nms.xlhMMl", ".label_setting.nml.QwErTy", ".snapshot.nms.backup"};
    for (const QString &name : files)
        QVERIFY(WriteAll(dir.filePath(name), name.toUtf8()));
    // Only files: a folder, and a link (whose target must stay), of the same form.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("history.txt.FoLdEr")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("notes.txt")), dir.filePath(QStringLiteral("history.csv.LiNkEd"))));

    QStringList removed = QvzRemoveSaveLeftovers(dir.path(), QvzSavedDataFiles());
    removed.sort();
    QCOMPARE(removed, (QStringList{".label_setting.nml.QwErTy", ".snapshot.nms.xlhMMl", "history.csv.iyMtWE",
                                   "setting.ini.zZzZzZ", "snapshot.nms.xlhMMl"}));
    QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    left.sort();
    QCOMPARE(left, (QStringList{".snapshot.nms.backup", "history.csv", "history.csv.LiNkEd", "history.txt.FoLdEr",
                                "notes.txt", "snapshot.nms", "snapshot.nms.backup", "snapshot.nms.bad"}));
    QCOMPARE(ReadAll(dir.filePath(QStringLiteral("notes.txt"))), QByteArray("notes.txt"));
    // Nothing left to do the second time.
    QVERIFY(QvzRemoveSaveLeftovers(dir.path(), QvzSavedDataFiles()).isEmpty());
    // A folder that does not exist: nothing, no failure.
    QVERIFY(QvzRemoveSaveLeftovers(dir.filePath(QStringLiteral("missing")), QvzSavedDataFiles()).isEmpty());
}

void TestCommonSavedFiles::temporariesQtMakesAreTakenForLeftovers_data()
{
    QTest::addColumn<QString>("pattern"); // as the save or the copy asks QTemporaryFile for it
    QTest::addColumn<QString>("form");
    QTest::newRow("a save's temporary") << "snapshot.nms" << "^snapshot\\.nms\\.[A-Za-z]{6}$";
    // The copy of a file brought in (File > Open, the label import) is staged so.
    QTest::newRow("a copy's temporary") << ".label_setting.nml.XXXXXX" << "^\\.label_setting\\.nml\\.[A-Za-z]{6}$";
}

void TestCommonSavedFiles::temporariesQtMakesAreTakenForLeftovers()
{
    // QSaveFile and QTemporaryFile draw their names alike: "<file>." and six letters.
    // The rule leaves a drawn name that reads as a word (3 in 64); of 200 drawn names
    // it must take nearly all, and every name must have the form the rule expects.
    QFETCH(QString, pattern);
    QFETCH(QString, form);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(pattern);
    const QRegularExpression expected(form);
    int taken = 0;
    for (int i = 0; i < 200; ++i) {
        QTemporaryFile temporary(target);
        QVERIFY(temporary.open());
        const QString name = QFileInfo(temporary.fileName()).fileName();
        QVERIFY2(expected.match(name).hasMatch(), qPrintable(name));
        if (QvzIsSaveLeftover(name, QvzSavedDataFiles()))
            ++taken;
    }
    QVERIFY2(taken >= 170, qPrintable(QString::number(taken)));
}

void TestCommonSavedFiles::keepFileAsBad_data()
{
    QTest::addColumn<QByteArray>("file");   // "" for none, "<dir>" for a folder in its place
    QTest::addColumn<QByteArray>("older");  // an older kept copy, "" for none
    QTest::addColumn<bool>("kept");
    QTest::addColumn<QByteArray>("bad");    // the kept copy afterwards, "" for none

    QTest::newRow("a file is kept") << QByteArray("faulty") << QByteArray() << true << QByteArray("faulty");
    QTest::newRow("an older copy is replaced") << QByteArray("faulty 2") << QByteArray("faulty 1") << true
                                               << QByteArray("faulty 2");
    QTest::newRow("an empty file is kept") << QByteArray("<empty>") << QByteArray() << true << QByteArray("<empty>");
    QTest::newRow("no file: nothing to keep") << QByteArray() << QByteArray("faulty 1") << true << QByteArray("faulty 1");
    QTest::newRow("a folder cannot be kept; the older copy stays")
        << QByteArray("<dir>") << QByteArray("faulty 1") << false << QByteArray("faulty 1");
}

void TestCommonSavedFiles::keepFileAsBad()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, older);
    QFETCH(bool, kept);
    QFETCH(QByteArray, bad);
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
    if (bad.isEmpty())
        QVERIFY(!QFile::exists(path + QStringLiteral(".bad")));
    else
        QCOMPARE(ReadAll(path + QStringLiteral(".bad")), bad == "<empty>" ? QByteArray() : bad);
    // The file itself is where it was, and nothing else is left beside it.
    if (!file.isEmpty() && file != "<dir>")
        QCOMPARE(ReadAll(path), file == "<empty>" ? QByteArray() : file);
    QStringList names = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(QStringLiteral("snapshot.nms"));
    names.removeAll(QStringLiteral("snapshot.nms.bad"));
    QVERIFY2(names.isEmpty(), qPrintable(names.join(QLatin1Char(' '))));
}

void TestCommonSavedFiles::keptCopyOutlivesTheNextSave()
{
    // The kept copy may share the file's bytes; the save that follows must not reach it.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("snapshot.nms"));
    QVERIFY(WriteAll(path, "faulty"));
    QVERIFY(QvzKeepFileAsBad(path));
    QVERIFY(Save(path, "written"));
    QCOMPARE(ReadAll(path), QByteArray("written"));
    QCOMPARE(ReadAll(path + QStringLiteral(".bad")), QByteArray("faulty"));
    // Kept again: the copy follows the file as it is now.
    QVERIFY(QvzKeepFileAsBad(path));
    QVERIFY(Save(path, "written again"));
    QCOMPARE(ReadAll(path + QStringLiteral(".bad")), QByteArray("written"));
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
    QTest::newRow("an older copy is replaced") << QByteArray("faulty 1");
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
    QVERIFY(FifoTrap::IsFifo(bad));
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
