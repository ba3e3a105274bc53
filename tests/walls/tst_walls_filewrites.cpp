// One write path: no product source but the whole-file writer (common/QvzWholeFile.cpp)
// opens a file for writing, takes a lock file or moves a user's file by name. Every
// product source (each folder of the program, not tests/ and not a build tree) is read,
// its comments left out, and held against the ways C++, POSIX and Qt open a file to
// write: QSaveFile, QTemporaryFile, QLockFile, a QSettings on a file, a QFile or other
// device in a write mode, fopen for writing, the standard streams, open(2) with write
// flags, creat, mkstemp, a picture saved to a path, the printer's output file, and
// rename/link (a ".bad" is a copy of the bytes, never the user's file under a new name
// or a second name of it). What may stand is listed below, each with its reason; an
// entry that no longer matches anything is itself a failure, so the list stays true.
//
// One face for a user's file: outside common/, no product source composes the lower
// file rules itself (the regular-file opens, the whole-file writes and appends, the
// ".bad" copies and moves): each reads, sets aside and writes through QvzUserFile, so
// no reader goes unbounded and no writer writes more than its reader takes.

#include <QtTest>

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

namespace {

struct StForbidden {
    const char *what;
    const char *pattern;
};

const StForbidden kForbidden[] = {
    {"QSaveFile", R"(\bQSaveFile\b)"},
    {"QTemporaryFile", R"(\bQTemporaryFile\b)"},
    {"QLockFile", R"(\bQLockFile\b)"},
    {"a QSettings on a file", R"(\bQSettings\b(?!::))"},
    {"a device opened to write", R"(\b(QIODevice|QFile|QFileDevice)::(WriteOnly|ReadWrite|Append|Truncate|NewOnly)\b)"},
    {"fopen for writing", R"(\b(fopen|freopen|fdopen)\s*\([^;]*,\s*"[^"]*[wa+][^"]*"\s*[,)])"},
    {"a standard file stream", R"(\b(ofstream|fstream|filebuf|basic_ofstream|basic_fstream)\b)"},
    {"open(2) with write flags", R"(\b(O_WRONLY|O_RDWR|O_CREAT|O_TRUNC|O_APPEND|O_TMPFILE)\b)"},
    {"creat, mkstemp or tmpfile", R"(\b(creat|mkstemp|mkostemp|mkstemps|tmpfile|tmpnam)\s*\()"},
    {"a picture saved to a path", R"(\.save\s*\(\s*[^)&\s])"},
    {"the printer's output file", R"(\bsetOutputFileName\b)"},
    {"rename, link or copy by name",
     R"(\b(rename|renameat|renameat2|linkat|symlink|symlinkat)\s*\(|::link\s*\(|\bQFile::(rename|link|copy)\b|\.rename\s*\()"},
};

struct StAllowed {
    const char *file;    // relative to the source folder
    const char *pattern; // the line that may stand
    const char *reason;
};

const StAllowed kAllowed[] = {
    {"common/QvzRegularFile.cpp", R"(if \(mode & \(QIODevice::WriteOnly)", "the reader's opener refusing every write mode"},
    {"common/QvzSavedFiles.cpp", R"(\b(renameat2|link)\s*\()",
     "moving a FIFO, device or socket aside: it holds no bytes to copy, and a copy would block on it"},
    {"tools/CWholeMap.cpp", R"(setOutputFileName\(|std::rename\()",
     "the PDF printer's checked path: Qt's printer writes its own file, to a free name checked first"},
    {"dante/platform_shared/aud_interface.cpp", R"(posix_spawn_file_actions_addopen\([^;]*"/dev/null", O_WRONLY)",
     "a child's output thrown away into /dev/null"},
    {"views/QvzTestHooks.cpp", R"(buffer\.open\(QIODevice::WriteOnly\))", "a QBuffer in memory"},
    {"network/CSnapshotFile.cpp", R"(buffer\.open\(QIODevice::WriteOnly\))", "a QBuffer in memory"},
    {"app/QvzSingleApplication.cpp", R"(QDataStream out\(&block, QIODevice::WriteOnly\))", "a stream into a QByteArray"},
    {"app/QvzSingleApplication.cpp", R"(connectToServer\()", "the single-instance local socket"},
    {"app/DanteControllerLauncher.cpp", R"(QIODevice::ReadWrite\))", "a child process's channels"},
    {"dante/platform_shared/aud_sockaddr.cpp", R"(mkstemp\(name\))",
     "a free name in /tmp for a local socket of the Dante library, no file of the user's"},
    {"resources/generator/main.cpp", R"(QSaveFile|QIODevice::WriteOnly)",
     "the build's picture generator writes generated sources into the build tree; it is no part of the program"},
    {"resources/generator/WindowPictures.cpp", R"(buffer\.open\(QIODevice::WriteOnly\))",
     "the build's picture generator: a QBuffer in memory"},
};

// The whole-file writer itself.
const char kWriter[] = "common/QvzWholeFile.cpp";

// The lower file rules QvzUserFile composes, called outside common/.
const char kLowerRules[] =
    R"(\b(QvzOpenRegularFile|QvzOpenRegularFd|QvzSaveWholeFile|QvzAppendWholeFile|QvzKeepFileAsBad|QvzMoveFileAsBad)\s*\()"
    R"(|\bQvzWholeFile\b)";

const StAllowed kLowerRulesAllowed[] = {
    {"dante/platform_shared/aud_time.cpp", R"(\bQvzOpenRegularFd\()",
     "the Dante library holds no Qt type: /etc/os-release, a system file no one keeps, is opened through "
     "common's plain bounded regular-file open"},
    {"events/CHistoryFileWriteThread.cpp", R"(\bQvzWholeFile\b)",
     "history.csv and history.txt are opened together before either is written and committed under the "
     "history file lock after its generation is checked, which a one-call save cannot do; the formatter "
     "bounds their lines and rows as their reader takes them"},
};

// `text` without its comments and #include lines; strings and line breaks stay, so
// line numbers hold.
QString WithoutComments(const QString &text)
{
    QString out;
    out.reserve(text.size());
    enum { kCode, kLine, kBlock, kString, kChar } state = kCode;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const QChar next = i + 1 < text.size() ? text.at(i + 1) : QChar();
        switch (state) {
        case kCode:
            if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
                state = kLine;
                ++i;
                continue;
            }
            if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
                state = kBlock;
                ++i;
                continue;
            }
            if (c == QLatin1Char('"'))
                state = kString;
            else if (c == QLatin1Char('\''))
                state = kChar;
            out += c;
            break;
        case kLine:
            if (c == QLatin1Char('\n')) {
                state = kCode;
                out += c;
            }
            break;
        case kBlock:
            if (c == QLatin1Char('*') && next == QLatin1Char('/')) {
                state = kCode;
                ++i;
            } else if (c == QLatin1Char('\n')) {
                out += c;
            }
            break;
        case kString:
        case kChar:
            out += c;
            if (c == QLatin1Char('\\') && i + 1 < text.size()) {
                out += next;
                ++i;
            } else if (c == QLatin1Char(state == kString ? '"' : '\'') || c == QLatin1Char('\n')) {
                state = kCode;
            }
            break;
        }
    }
    // Raw strings are rare in product code and never hold a write open.
    QStringList lines = out.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        if (line.trimmed().startsWith(QLatin1String("#include")))
            line.clear();
    }
    return lines.join(QLatin1Char('\n'));
}

QStringList ProductSources(const QString &root)
{
    QStringList files;
    QDirIterator it(root, {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.c")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(root).relativeFilePath(path);
        const QString top = relative.section(QLatin1Char('/'), 0, 0);
        // Tests, build trees and hidden folders hold no product code.
        if (top == QLatin1String("tests") || top.startsWith(QLatin1String("build")) || top.startsWith(QLatin1Char('.'))
            || !relative.contains(QLatin1Char('/')))
            continue;
        files << relative;
    }
    files.sort();
    return files;
}

} // namespace

class TestWallsFileWrites : public QObject
{
    Q_OBJECT

private slots:
    void noSourceButTheWriterOpensAFileToWrite();
    void checkFindsEachKind_data();
    void checkFindsEachKind();
    void userFilesGoThroughOneFace();
    void lowerRulesCheckFindsEachCall_data();
    void lowerRulesCheckFindsEachCall();
};

// Every way of writing found in the product, outside the writer and the list above.
void TestWallsFileWrites::noSourceButTheWriterOpensAFileToWrite()
{
    const QString root = QStringLiteral(MESHLOOK_SOURCE_DIR);
    const QStringList files = ProductSources(root);
    QVERIFY2(files.contains(QLatin1String(kWriter)), "the sources were not found");
    QVERIFY(files.size() > 200);
    QStringList found;
    QVector<int> allowedUsed(int(sizeof kAllowed / sizeof kAllowed[0]), 0);
    QList<QRegularExpression> forbiddenPatterns;
    for (const StForbidden &forbidden : kForbidden)
        forbiddenPatterns << QRegularExpression(QLatin1String(forbidden.pattern));
    QList<QRegularExpression> allowedPatterns;
    for (const StAllowed &allowed : kAllowed)
        allowedPatterns << QRegularExpression(QLatin1String(allowed.pattern));
    for (const QString &relative : files) {
        if (relative == QLatin1String(kWriter))
            continue;
        QFile file(root + QLatin1Char('/') + relative);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(relative));
        const QStringList lines = WithoutComments(QString::fromUtf8(file.readAll())).split(QLatin1Char('\n'));
        for (int n = 0; n < lines.size(); ++n) {
            const QString &line = lines.at(n);
            for (int f = 0; f < forbiddenPatterns.size(); ++f) {
                if (!forbiddenPatterns.at(f).match(line).hasMatch())
                    continue;
                const StForbidden &forbidden = kForbidden[f];
                bool allowed = false;
                for (int a = 0; a < allowedUsed.size(); ++a) {
                    if (relative == QLatin1String(kAllowed[a].file) && allowedPatterns.at(a).match(line).hasMatch()) {
                        allowed = true;
                        ++allowedUsed[a];
                    }
                }
                if (!allowed)
                    found << QStringLiteral("%1:%2: %3: %4").arg(relative).arg(n + 1).arg(
                        QLatin1String(forbidden.what), line.trimmed());
            }
        }
    }
    for (int a = 0; a < allowedUsed.size(); ++a) {
        if (allowedUsed.at(a) == 0)
            found << QStringLiteral("%1: an allowed write (%2) no longer stands: take it off the list")
                         .arg(QLatin1String(kAllowed[a].file), QLatin1String(kAllowed[a].reason));
    }
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("writes outside common/QvzWholeFile:\n")
                                         + found.join(QLatin1Char('\n'))));
}

// The check itself: each kind of write is found, a comment and an include are not.
void TestWallsFileWrites::checkFindsEachKind_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("found");
    QTest::newRow("QSaveFile") << "    QSaveFile out(path);" << true;
    QTest::newRow("QFile write") << "    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))" << true;
    QTest::newRow("QFile append") << "    f.open(QFile::Append);" << true;
    QTest::newRow("QSettings on a file") << "    QSettings store(path, QSettings::IniFormat);" << true;
    QTest::newRow("QSettings map type") << "    QSettings::SettingsMap map;" << false;
    QTest::newRow("fopen w") << "    FILE *f = fopen(name, \"wb\");" << true;
    QTest::newRow("fopen r") << "    FILE *f = fopen(name, \"re\");" << false;
    QTest::newRow("ofstream") << "    std::ofstream out(name);" << true;
    QTest::newRow("open(2)") << "    int fd = ::open(name, O_RDWR | O_CREAT, 0600);" << true;
    QTest::newRow("rename") << "    ::rename(from, to);" << true;
    QTest::newRow("QFile::rename") << "    QFile::rename(from, to);" << true;
    QTest::newRow("link(2)") << "    if (::link(from, to) != 0)" << true;
    QTest::newRow("a lambda named link") << "    link(primary, speed);" << false;
    QTest::newRow("fopen w+ after a path with an a")
        << "    FILE *f = fopen(\"/var/run/x\", \"w+\");" << true;
    QTest::newRow("fopen re of a path with an a") << "    FILE *f = fopen(\"/etc/os-release\", \"re\");" << false;
    QTest::newRow("image to a path") << "    image.save(path, \"PNG\");" << true;
    QTest::newRow("image to a buffer") << "    image.save(&buffer, \"PNG\");" << false;
    QTest::newRow("painter state") << "    p.save();" << false;
    QTest::newRow("in a comment") << "    // QSaveFile would do, were it whole" << false;
    QTest::newRow("in a block comment") << "    /* fopen(name, \"w\") */ int x = 0;" << false;
    QTest::newRow("an include") << "#include <QSaveFile>" << false;
}

void TestWallsFileWrites::checkFindsEachKind()
{
    QFETCH(QString, source);
    QFETCH(bool, found);
    const QString code = WithoutComments(source);
    bool any = false;
    for (const StForbidden &forbidden : kForbidden)
        any = any || QRegularExpression(QLatin1String(forbidden.pattern)).match(code).hasMatch();
    QCOMPARE(any, found);
}

// Outside common/, every product source reaches a user's file through QvzUserFile.
void TestWallsFileWrites::userFilesGoThroughOneFace()
{
    const QString root = QStringLiteral(MESHLOOK_SOURCE_DIR);
    const QStringList files = ProductSources(root);
    QVERIFY2(files.contains(QLatin1String("common/QvzUserFile.cpp")), "the sources were not found");
    const QRegularExpression lower(QString::fromLatin1(kLowerRules));
    QVector<int> allowedUsed(int(sizeof kLowerRulesAllowed / sizeof kLowerRulesAllowed[0]), 0);
    QStringList found;
    for (const QString &relative : files) {
        if (relative.startsWith(QLatin1String("common/")))
            continue;
        QFile file(root + QLatin1Char('/') + relative);
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(relative));
        const QStringList lines = WithoutComments(QString::fromUtf8(file.readAll())).split(QLatin1Char('\n'));
        for (int n = 0; n < lines.size(); ++n) {
            const QString &line = lines.at(n);
            if (!lower.match(line).hasMatch())
                continue;
            bool allowed = false;
            for (int a = 0; a < allowedUsed.size(); ++a) {
                if (relative == QLatin1String(kLowerRulesAllowed[a].file)
                    && QRegularExpression(QLatin1String(kLowerRulesAllowed[a].pattern)).match(line).hasMatch()) {
                    allowed = true;
                    ++allowedUsed[a];
                }
            }
            if (!allowed)
                found << QStringLiteral("%1:%2: %3").arg(relative).arg(n + 1).arg(line.trimmed());
        }
    }
    for (int a = 0; a < allowedUsed.size(); ++a) {
        if (allowedUsed.at(a) == 0)
            found << QStringLiteral("%1: an allowed use (%2) no longer stands: take it off the list")
                         .arg(QLatin1String(kLowerRulesAllowed[a].file), QLatin1String(kLowerRulesAllowed[a].reason));
    }
    QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("user files reached around common/QvzUserFile:\n")
                                         + found.join(QLatin1Char('\n'))));
}

// The check itself: each lower rule called is found; the face, a comment and a
// longer name are not.
void TestWallsFileWrites::lowerRulesCheckFindsEachCall_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("found");
    QTest::newRow("regular-file open") << "    if (!QvzOpenRegularFile(file))" << true;
    QTest::newRow("plain regular-file open") << "    const int fd = QvzOpenRegularFd(path, 4096);" << true;
    QTest::newRow("whole-file save") << "    if (!QvzSaveWholeFile(path, bytes, &error))" << true;
    QTest::newRow("whole-file append") << "    QvzAppendWholeFile(path, record);" << true;
    QTest::newRow("kept as .bad") << "    if (m_faulty && !QvzKeepFileAsBad(path))" << true;
    QTest::newRow("moved as .bad") << "    if (QvzMoveFileAsBad(path)) {" << true;
    QTest::newRow("the writer's class") << "    QvzWholeFile out(destination);" << true;
    QTest::newRow("the face") << "    if (!QvzUserFile(path, kMaxLabelFileBytes).saveWhole(bytes, &error))" << false;
    QTest::newRow("in a comment") << "    // written through QvzWholeFile by QvzSaveWholeFile(path)" << false;
    QTest::newRow("a longer name") << "    MyQvzSaveWholeFileHelper(path);" << false;
}

void TestWallsFileWrites::lowerRulesCheckFindsEachCall()
{
    QFETCH(QString, source);
    QFETCH(bool, found);
    QCOMPARE(QRegularExpression(QLatin1String(kLowerRules)).match(WithoutComments(source)).hasMatch(), found);
}

QTEST_GUILESS_MAIN(TestWallsFileWrites)

#include "tst_walls_filewrites.moc"
