// One way to a file: no object of the program but its file face opens a file, makes,
// locks, copies, cuts or moves one by name, or writes one by a path (a picture, a PDF,
// a child's output). Checked on what the built program calls, not on how its sources
// spell it: every object file of the product (each library of a program folder and the
// executable's own; not the tests', not the simulated switch's) is read for the symbols
// it needs from elsewhere (nm), and each is held against the constructors and opens of
// QFile, QSaveFile, QTemporaryFile, QLockFile, QSettings, QImageWriter, QPdfWriter, the
// standard file streams, the C streams, open(2) and its kin, rename and link. A QFile
// given a name counts as opened: Qt's virtual open through a QIODevice shows no symbol
// of its own.
//
// The face itself (below, each file with its reason) may call them all; a few other
// files may call one named thing, each with its reason. Outside common/'s face the
// lower file rules (the regular-file opens, the whole-file writes and appends, the
// ".bad" copies and moves) are not called either: a user's file is read, set aside and
// written through QvzUserFile, so no reader goes unbounded and no writer writes more
// than its reader takes. An allowance that no longer matches anything is itself a
// failure, so the list stays true.

#include "ObjectSymbols.h"

#include <QtTest>

#include <QRegularExpression>

namespace {

struct StForbidden {
    const char *what;
    const char *symbol; // matched against a demangled undefined symbol
};

const StForbidden kForbidden[] = {
    {"a QFile opened", R"(^QFile::open\()"},
    {"a QFile named", R"(^QFile::(QFile\(QString const&|setFileName\())"},
    {"a file copied, moved, linked or cut by name", R"(^QFile::(copy|rename|link|resize)\(|^QDir::rename\()"},
    {"QSaveFile", R"(^QSaveFile::QSaveFile\()"},
    {"QTemporaryFile", R"(^QTemporaryFile::)"},
    {"QLockFile", R"(^QLockFile::)"},
    {"a QSettings made", R"(^QSettings::QSettings\()"},
    {"a picture written to a path",
     R"(^QImageWriter::(QImageWriter\(QString const&|setFileName\()|^Q(Image|Pixmap|Picture)::save\(QString const&)"},
    {"a PDF or printout written to a path", R"(^QPdfWriter::QPdfWriter\(QString const&|^QPrinter::setOutputFileName\()"},
    {"a child's output written to a path", R"(^QProcess::setStandard(Output|Error)File\()"},
    {"a standard file stream",
     R"(^std::basic_(i|o)?fstream<.*>::(basic_(i|o)?fstream\(|open\()|^std::basic_filebuf<.*>::open\()"},
    {"a C stream opened", R"(^(fopen|fopen64|freopen|freopen64|fdopen|tmpfile|tmpfile64)$)"},
    {"open(2) or its kin",
     R"(^(open|open64|__open_2|__open64_2|openat|openat64|__openat_2|__openat64_2|creat|creat64)$)"
     R"(|^(mkstemp|mkstemp64|mkostemp|mkostemp64|mkstemps|mkostemps|truncate|truncate64)$)"},
    {"rename or link by name", R"(^(rename|renameat|renameat2|link|linkat|symlink|symlinkat)$)"},
    {"a lower file rule around QvzUserFile",
     R"(^(QvzOpenRegularFile|QvzOpenRegularFd|QvzSaveWholeFile|QvzAppendWholeFile|QvzAppendWholeToFd|QvzOpenAppendFd)\()"
     R"(|^(QvzKeepFileAsBad|QvzMoveFileAsBad)\(|^QvzWholeFile::)"},
};

struct StAllowed {
    const char *file;   // the source, relative to the source folder
    const char *symbol; // the symbols it may need
    const char *reason;
};

const StAllowed kAllowed[] = {
    // The face.
    {"common/QvzWholeFile.cpp", ".", "the one whole-file writer: a temporary beside the file, renamed over it"},
    {"common/QvzUserFile.cpp", ".", "the face for a user's file: reads bounded, sets aside, writes whole"},
    {"common/QvzRegularFile.cpp", ".", "the reader's opener: only a regular file, never blocking, never a write mode"},
    {"common/QvzSavedFiles.cpp", ".",
     "the \".bad\" copies and moves, and the record of temporaries cleared at start"},
    {"common/QvzFolders.cpp", ".", "the logs a step keeps, each record appended whole"},
    {"common/QvzLog.cpp", ".", "the program's own log file, each line appended whole"},
    // One named thing each.
    {"tools/CWholeMap.cpp", R"(^QPrinter::setOutputFileName\()",
     "the PDF printer's path: Qt's printer writes the face's recorded temporary, which the face puts in the map's "
     "place when whole"},
    {"views/PingRunner.cpp", R"(^QProcess::setStandardOutputFile\()", "ping's output thrown away into the null device"},
    {"views/QvzPictureReader.cpp", R"(^QFile::(setFileName\(|open\())",
     "a picture of the program's own, a Qt resource (\":/\") compiled in: no file; every other path it "
     "opens goes through the face"},
    {"tools/LegalDialog.cpp", R"(^QFile::(QFile\(QString const&|open\())",
     "the legal notice, a Qt resource compiled into the program: no file"},
    {"dante/platform_shared/aud_interface.cpp", R"(^QvzOpenRegularFd\(|^fdopen$)",
     "the Dante library holds no Qt type: an interface's sysfs facts, no user's file, are opened through "
     "common's plain bounded regular-file open"},
    {"dante/platform_shared/aud_sockaddr.cpp", R"(^mkstemp$)",
     "a free name in /tmp for a local socket of the Dante library, no file of the user's"},
    {"dante/platform_shared/aud_time.cpp", R"(^QvzOpenRegularFd\(|^fdopen$)",
     "the Dante library holds no Qt type: /etc/os-release, a system file no one keeps, is opened through "
     "common's plain bounded regular-file open"},
    {"events/CHistoryFileWriteThread.cpp", R"(^QvzWholeFile::)",
     "history.csv and history.txt are opened together before either is written and committed under the "
     "history file lock after its generation is checked, which a one-call save cannot do; the formatter "
     "bounds their lines and rows as their reader takes them"},
};

// Each forbidden symbol `source` needs, "symbol: what it is", less what it may need.
QStringList Forbidden(const QString &source, const QStringList &symbols, QVector<int> *allowedUsed)
{
    static QList<QRegularExpression> forbidden;
    static QList<QRegularExpression> allowed;
    if (forbidden.isEmpty()) {
        for (const StForbidden &each : kForbidden)
            forbidden << QRegularExpression(QLatin1String(each.symbol));
        for (const StAllowed &each : kAllowed)
            allowed << QRegularExpression(QLatin1String(each.symbol));
    }
    QStringList found;
    for (const QString &symbol : symbols) {
        for (int f = 0; f < forbidden.size(); ++f) {
            if (!forbidden.at(f).match(symbol).hasMatch())
                continue;
            bool may = false;
            for (int a = 0; a < allowed.size(); ++a) {
                if (source == QLatin1String(kAllowed[a].file) && allowed.at(a).match(symbol).hasMatch()) {
                    may = true;
                    if (allowedUsed)
                        ++(*allowedUsed)[a];
                }
            }
            if (!may)
                found << QStringLiteral("%1: %2").arg(symbol, QLatin1String(kForbidden[f].what));
        }
    }
    found.removeDuplicates();
    return found;
}

} // namespace

class TestWallsFileWrites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void noObjectButTheFaceReachesAFile();
    void checkFindsEachWriter_data();
    void checkFindsEachWriter();
    void checkPassesWhatIsNoFile();

private:
    StObjects m_objects;
    QMap<QString, QStringList> m_needed;
};

void TestWallsFileWrites::initTestCase()
{
    QString error;
    QVERIFY2(ReadObjects(QStringLiteral("wall_file_fixtures"), &m_objects, &error), qPrintable(error));
    QVERIFY2(m_objects.product.size() > 200, "the product's objects were not found");
    QVERIFY2(!m_objects.fixtures.isEmpty(), "the check's fixtures were not found");
    const QList<QString> sources = m_objects.product.values();
    for (const StAllowed &allowed : kAllowed)
        QVERIFY2(sources.contains(QLatin1String(allowed.file)), allowed.file);
    QVERIFY2(NeededSymbols(m_objects.product.keys() + m_objects.fixtures.keys(), &m_needed, &error),
             qPrintable(error));
    // Every object of the program needs something from elsewhere.
    QVERIFY(m_needed.size() > 200);
}

// Every forbidden symbol an object of the program needs, outside the face and the list.
void TestWallsFileWrites::noObjectButTheFaceReachesAFile()
{
    QVector<int> allowedUsed(int(sizeof kAllowed / sizeof kAllowed[0]), 0);
    QStringList found;
    for (auto it = m_objects.product.cbegin(); it != m_objects.product.cend(); ++it) {
        for (const QString &fault : Forbidden(it.value(), m_needed.value(it.key()), &allowedUsed))
            found << it.value() + QStringLiteral(": ") + fault;
    }
    for (int a = 0; a < allowedUsed.size(); ++a) {
        if (allowedUsed.at(a) == 0)
            found << QStringLiteral("%1: an allowance (%2) no longer stands: take it off the list")
                         .arg(QLatin1String(kAllowed[a].file), QLatin1String(kAllowed[a].reason));
    }
    found.sort();
    // One line each: a failure message of its own would be cut short.
    for (const QString &fault : qAsConst(found))
        qWarning().noquote() << "reached around the file face:" << fault;
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("%1 symbols needed around the file face (listed above), first: %2")
                                             .arg(found.size())
                                             .arg(found.value(0))));
}

// The check itself, on an object compiled from writers and readers as callers spell
// them (writes_fixture.cpp): each is found by what it calls.
void TestWallsFileWrites::checkFindsEachWriter_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::newRow("open(QIODevice::OpenModeFlag::WriteOnly)") << R"(^QFile::open\(QFlags<QIODevice::OpenModeFlag>\))";
    QTest::newRow("QFile(a).copy(b)") << R"(^QFile::copy\(QString const&\))";
    QTest::newRow("QFile::resize(b, 0)") << R"(^QFile::resize\(QString const&, long long\))";
    QTest::newRow("QImageWriter(b).write()") << R"(^QImageWriter::QImageWriter\(QString const&)";
    QTest::newRow("QPdfWriter(b)") << R"(^QPdfWriter::QPdfWriter\(QString const&\))";
    QTest::newRow("a QFile named") << R"(^QFile::QFile\(QString const&\))";
    QTest::newRow("QSaveFile") << R"(^QSaveFile::QSaveFile\()";
    QTest::newRow("QSettings on a file") << R"(^QSettings::QSettings\(QString const&)";
    QTest::newRow("QLockFile") << R"(^QLockFile::QLockFile\()";
    QTest::newRow("QTemporaryFile") << R"(^QTemporaryFile::QTemporaryFile\()";
    QTest::newRow("std::ofstream") << R"(^std::basic_ofstream<char, std::char_traits<char> >::basic_ofstream\()";
    QTest::newRow("fopen") << "^fopen$";
    QTest::newRow("open(2)") << "^open$";
    QTest::newRow("openat") << "^openat$";
    QTest::newRow("creat") << "^creat$";
    QTest::newRow("rename") << "^rename$";
    QTest::newRow("link") << "^link$";
    QTest::newRow("QFile::rename") << R"(^QFile::rename\(QString const&, QString const&\))";
    QTest::newRow("QFile::link") << R"(^QFile::link\(QString const&, QString const&\))";
    QTest::newRow("QDir::rename") << R"(^QDir::rename\()";
    QTest::newRow("a printout to a path") << R"(^QPrinter::setOutputFileName\()";
    QTest::newRow("a picture saved to a path") << R"(^QImage::save\(QString const&)";
    QTest::newRow("a child's output to a path") << R"(^QProcess::setStandardOutputFile\()";
}

void TestWallsFileWrites::checkFindsEachWriter()
{
    QFETCH(QString, symbol);
    QStringList found;
    for (auto it = m_objects.fixtures.cbegin(); it != m_objects.fixtures.cend(); ++it) {
        if (it.value().endsWith(QLatin1String("writes_fixture.cpp")))
            found << Forbidden(it.value(), m_needed.value(it.key()), nullptr);
    }
    QVERIFY2(!found.isEmpty(), "the writers' fixture was not found");
    // Each entry is "symbol: what it is".
    const QRegularExpression expected(symbol);
    bool any = false;
    for (const QString &entry : qAsConst(found))
        any = any || expected.match(entry.section(QStringLiteral(": "), 0, 0)).hasMatch();
    QVERIFY2(any, qPrintable(QStringLiteral("not found among: ") + found.join(QStringLiteral("; "))));
}

// Bytes written to memory, a file looked at, a QFile left unnamed for the face: nothing
// found (harmless_fixture.cpp).
void TestWallsFileWrites::checkPassesWhatIsNoFile()
{
    bool seen = false;
    for (auto it = m_objects.fixtures.cbegin(); it != m_objects.fixtures.cend(); ++it) {
        if (!it.value().endsWith(QLatin1String("harmless_fixture.cpp")))
            continue;
        seen = true;
        QVERIFY(!m_needed.value(it.key()).isEmpty());
        const QStringList found = Forbidden(it.value(), m_needed.value(it.key()), nullptr);
        QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
    }
    QVERIFY2(seen, "the harmless fixture was not found");
}

QTEST_GUILESS_MAIN(TestWallsFileWrites)

#include "tst_walls_filewrites.moc"
