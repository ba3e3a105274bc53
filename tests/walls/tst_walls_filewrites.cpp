// One way to a file: no object of the program but its file face opens a file, makes,
// locks, copies, cuts, moves or removes one by name, writes one by a path (a picture, a
// PDF, a document, a child's output) or reads one by a path past the face (a picture, a
// translation, a font, a file's type by its bytes). Checked on what the built program
// calls, not on how its sources spell it: every object file of the product (each
// library of a program folder and the executable's own; not the tests', not the
// simulated switch's) is read for the symbols it needs from elsewhere (nm), and each is
// held against the kinds below. A QFile given a name counts as opened: Qt's virtual open
// through a QIODevice shows no symbol of its own.
//
// The face itself (below, each file with its reason) may call them all. A few other
// uses are allowed, each with its reason, for one named thing called from the named
// functions of one file only: which function makes a call is read from the object's
// relocations (objdump), so the same call added elsewhere in that file is found. Outside
// common/'s face the lower file rules (the regular-file opens, the whole-file writes and
// appends, the ".bad" copies and moves) are not called either: a user's file is read,
// set aside and written through QvzUserFile, a resource compiled into the program is
// opened through QvzOpenResource and its pictures taken through QvzResourcePixmap, so no
// reader goes unbounded and no writer writes more than its reader takes. An allowance
// that no longer matches anything is itself a failure, so the list stays true.
//
// Every kind below is shown found by the check's own fixture, compiled with the
// product's flags of the build type, so the check holds in each build type it runs in.

#include "ObjectSymbols.h"

#include <QtTest>

#include <QDirIterator>
#include <QRegularExpression>

namespace {

struct StForbidden {
    const char *what;
    const char *symbol; // matched against a demangled undefined symbol
};

// One entry a thing a caller writes; its alternatives are the symbols it compiles to in
// one build type or another.
const StForbidden kForbidden[] = {
    {"a QFile opened", R"(^QFile::open\()"},
    {"a QFile named", R"(^QFile::QFile\(QString const&)"},
    {"a QFile named", R"(^QFile::setFileName\()"},
    {"a file copied by name", R"(^QFile::copy\()"},
    {"a file moved by name", R"(^QFile::rename\()"},
    {"a file linked by name", R"(^QFile::link\()"},
    {"a file cut by name", R"(^QFile::resize\(QString const&)"},
    {"a file moved by name", R"(^QDir::rename\()"},
    {"a file removed by name", R"(^QFile::remove\()"},
    {"a file removed by name", R"(^QDir::remove\()"},
    {"a file moved to the trash", R"(^QFile::moveToTrash\()"},
    {"a file's permissions set by name", R"(^QFile::setPermissions\(QString const&)"},
    {"a folder made", R"(^QDir::mkpath\()"},
    {"a folder made", R"(^QDir::mkdir\()"},
    {"a folder removed", R"(^QDir::rmdir\()"},
    {"a folder removed", R"(^QDir::rmpath\()"},
    {"a folder removed", R"(^QDir::removeRecursively\()"},
    {"QSaveFile", R"(^QSaveFile::QSaveFile\()"},
    {"QTemporaryFile", R"(^QTemporaryFile::)"},
    {"QLockFile", R"(^QLockFile::)"},
    {"a QSettings made", R"(^QSettings::QSettings\()"},
    {"a picture written to a path", R"(^QImageWriter::QImageWriter\(QString const&)"},
    {"a picture written to a path", R"(^QImageWriter::setFileName\()"},
    {"a picture written to a path", R"(^QImage::save\(QString const&)"},
    {"a picture written to a path", R"(^QPixmap::save\(QString const&)"},
    {"a PDF or printout written to a path", R"(^QPdfWriter::QPdfWriter\(QString const&)"},
    {"a PDF or printout written to a path", R"(^QPrinter::setOutputFileName\()"},
    {"a document written to a path", R"(^QTextDocumentWriter::QTextDocumentWriter\(QString const&)"},
    {"a document written to a path", R"(^QTextDocumentWriter::setFileName\()"},
    {"a child's output written to a path", R"(^QProcess::setStandardOutputFile\()"},
    {"a child's output written to a path", R"(^QProcess::setStandardErrorFile\()"},
    {"a child's input read from a path", R"(^QProcess::setStandardInputFile\()"},
    // The stream's constructor is inlined in an optimised build; its file buffer's open,
    // or the one below that, is left.
    {"a standard file stream",
     R"(^std::basic_(i|o)?fstream<.*>::(basic_(i|o)?fstream\(|open\()|^std::basic_filebuf<.*>::open\()"
     R"(|^std::__basic_file<char>::open\()"},
    {"a C stream opened", R"(^(fopen|fopen64)$)"},
    {"a C stream opened", R"(^(freopen|freopen64)$)"},
    {"a C stream opened", R"(^fdopen$)"},
    {"a C stream opened", R"(^(tmpfile|tmpfile64)$)"},
    {"open(2) or its kin", R"(^(open|open64|__open_2|__open64_2)$)"},
    {"open(2) or its kin", R"(^(openat|openat64|__openat_2|__openat64_2)$)"},
    {"open(2) or its kin", R"(^(creat|creat64)$)"},
    {"open(2) or its kin", R"(^(mkstemp|mkstemp64|mkostemp|mkostemp64|mkstemps|mkostemps)$)"},
    {"open(2) or its kin", R"(^(truncate|truncate64)$)"},
    {"a raw system call (an open among them)", R"(^syscall$)"},
    {"rename or link by name", R"(^(rename|renameat|renameat2)$)"},
    {"rename or link by name", R"(^(link|linkat)$)"},
    {"rename or link by name", R"(^(symlink|symlinkat)$)"},
    {"a file removed by name", R"(^(unlink|unlinkat)$)"},
    {"a file removed by name", R"(^remove$)"},
    {"a folder made or removed", R"(^(mkdir|mkdirat|rmdir)$)"},
    {"a file's permissions set by name", R"(^(chmod|fchmodat)$)"},
    {"a file copied by name", R"(^std::filesystem::copy_file\()"},
    {"a file moved by name", R"(^std::filesystem::rename\()"},
    {"a file cut by name", R"(^std::filesystem::resize_file\()"},
    {"a file removed by name", R"(^std::filesystem::remove(_all)?\()"},
    {"a folder made", R"(^std::filesystem::create_director(y|ies)\()"},
    // Read by a path, past the face: a FIFO or a device there blocks the read for ever.
    {"a picture read from a path", R"(^QImageReader::QImageReader\(QString const&)"},
    {"a picture read from a path", R"(^QImageReader::setFileName\()"},
    {"a picture read from a path", R"(^QImage::QImage\(QString const&)"},
    {"a picture read from a path", R"(^QImage::load\(QString const&)"},
    {"a picture read from a path", R"(^QPixmap::QPixmap\(QString const&)"},
    {"a picture read from a path", R"(^QPixmap::load\(QString const&)"},
    {"a picture read from a path", R"(^QIcon::QIcon\(QString const&)"},
    {"a picture read from a path", R"(^QIcon::addFile\()"},
    {"a translation read from a path", R"(^QTranslator::load\((QString|QLocale) const&)"},
    {"a font read from a path", R"(^QFontDatabase::addApplicationFont\()"},
    {"a file's type read from its bytes", R"(^QMimeDatabase::mimeTypeForFile\()"},
    {"a lower file rule around QvzUserFile",
     R"(^(QvzOpenRegularFile|QvzOpenRegularFd|QvzSaveWholeFile|QvzAppendWholeFile|QvzAppendWholeToFd|QvzOpenAppendFd)\()"
     R"(|^(QvzKeepFileAsBad|QvzMoveFileAsBad)\(|^QvzWholeFile::)"},
};

struct StAllowed {
    const char *file;   // the source, relative to the source folder
    // The functions of the file that may call it, and those an optimised build inlines
    // them into (the call is read where it is made in the built object); nullptr: any.
    const char *caller;
    const char *symbol; // the symbols they may need
    const char *reason;
};

const StAllowed kAllowed[] = {
    // The face.
    {"common/QvzWholeFile.cpp", nullptr, ".", "the one whole-file writer: a temporary beside the file, renamed over it"},
    {"common/QvzUserFile.cpp", nullptr, ".", "the face for a user's file: reads bounded, sets aside, writes whole"},
    {"common/QvzRegularFile.cpp", nullptr, ".",
     "the reader's opener: only a regular file, never blocking, never a write mode; and the resources compiled "
     "in, read only"},
    {"common/QvzSavedFiles.cpp", nullptr, ".",
     "the \".bad\" copies and moves, and the record of temporaries cleared at start"},
    {"common/QvzFolders.cpp", nullptr, ".", "the logs a step keeps, each record appended whole"},
    {"common/QvzLog.cpp", nullptr, ".", "the program's own log file, each line appended whole"},
    // One named thing each, from the named functions.
    {"tools/CWholeMap.cpp", R"(^CWholeMapUi::setupUi\(|^\(anonymous namespace\)::MapButton\()",
     R"(^QPixmap::QPixmap\(QString const&|^QIcon::QIcon\(QString const&)",
     "the map's legend and buttons, pictures compiled into the program (\":/\"): no file"},
    {"views/PingRunner.cpp", R"(^CQvzPingProcessRunner::Run\()", R"(^QProcess::setStandardOutputFile\()",
     "ping's output thrown away into the null device"},
    {"views/QvzPictureReader.cpp", R"(^QvzResourcePixmap\()", R"(^QPixmap::QPixmap\(QString const&)",
     "a picture compiled into the program, its path checked to be a resource (\":\"): no file"},
    {"views/QvzPictureReader.cpp", R"(^QvzResourceIcon\()", R"(^QIcon::QIcon\(QString const&)",
     "an icon compiled into the program, its path checked to be a resource (\":\"): no file"},
    {"app/QVZmonitor.cpp", R"(^Ui_QVZmonitorClass::setupUi\()",
     R"(^QPixmap::QPixmap\(QString const&|^QIcon::addFile\()",
     "the main window's form: its pictures are compiled into the program (\":/\"), which the form's own check "
     "holds"},
    {"app/QVZmonitor.cpp", R"(^QVZmonitor::Construct\()", R"(^QDir::mkpath\()",
     "the program's data folder, made at start when missing; no file in it is touched"},
    {"app/QvzTranslations.cpp", R"(^CQvzTranslations::Install\()", R"(^QTranslator::load\(QLocale const&)",
     "Qt's own Japanese texts, installed with Qt's libraries (no user's file), read once at start before any "
     "window"},
    {"app/WindowSettingFiles.cpp", R"(^RemoveSnapshotFileAt\()", R"(^QFile::remove\()",
     "the snapshot file the user chose to delete, or of a network left: its name is removed on the save "
     "queue's worker, nothing read or written"},
    {"events/CNetworkEventStore.cpp", R"(^CNetworkEventStore::DeleteHistoryFile\()", R"(^QFile::remove\()",
     "the history the user chose to delete: both names removed under the history file lock on the history "
     "writer's thread, nothing read or written"},
    {"agents/ExecutionResultLog.cpp", R"(ResultAutoSaveCsv\(.*\)::\{lambda)", R"(^QDir::mkpath\()",
     "the result folder of a batch run, made on the save queue's worker before its record is saved through the "
     "face"},
    {"agents/ConfigSaveSelDirDialog.cpp", R"(ConfigSaveSelDirDialog::on_pushButtonExecute_clicked\(\)::\{lambda)",
     R"(^mkdir$)", "the run's own export folder, one level, never one that exists, made on the dialog's worker"},
    {"common/QvzIniStore.cpp", R"(^QvzIniStore::sync\()", R"(^QDir::mkpath\()",
     "the folder of a first settings store, made before the face saves the store in it"},
    {"dante/platform_shared/aud_interface.cpp",
     R"(::sysfs(Open|Read|Devtype)\(|^aud_interface_list_with_env\()", R"(^QvzOpenRegularFd\(|^fdopen$)",
     "the Dante library holds no Qt type: an interface's sysfs facts, no user's file, are opened through "
     "common's plain bounded regular-file open"},
    {"dante/platform_shared/aud_sockaddr.cpp", R"(^aud_get_unique_unix_path\()", R"(^mkstemp$)",
     "a free name in /tmp for a local socket of the Dante library, no file of the user's"},
    {"dante/platform_shared/aud_sockaddr.cpp", R"(^aud_unix_path_remove_stale\()", R"(^unlink$)",
     "a stale local socket of the Dante library, or an empty file in its place, removed before its socket is "
     "bound"},
    {"dante/platform_shared/aud_time.cpp", R"(::(openOsRelease|readOsRelease)\(|^aud_os_get_vendor\()", R"(^QvzOpenRegularFd\(|^fdopen$)",
     "the Dante library holds no Qt type: /etc/os-release, a system file no one keeps, is opened through "
     "common's plain bounded regular-file open"},
    {"events/CHistoryFileWriteThread.cpp", nullptr, R"(^QvzWholeFile::)",
     "history.csv and history.txt are opened together before either is written and committed under the "
     "history file lock after its generation is checked, which a one-call save cannot do; the formatter "
     "bounds their lines and rows as their reader takes them"},
};

// The allowances as the check takes them, compiled once.
struct StAllowance {
    QString file;
    bool anywhere = true;
    QRegularExpression caller;
    QRegularExpression symbol;
    QString reason;
};

QVector<StAllowance> Allowances(const StAllowed *first, const StAllowed *last)
{
    QVector<StAllowance> allowances;
    for (const StAllowed *each = first; each != last; ++each) {
        StAllowance allowance;
        allowance.file = QLatin1String(each->file);
        allowance.anywhere = each->caller == nullptr;
        if (each->caller)
            allowance.caller.setPattern(QLatin1String(each->caller));
        allowance.symbol.setPattern(QLatin1String(each->symbol));
        allowance.reason = QLatin1String(each->reason);
        allowances << allowance;
    }
    return allowances;
}

const QVector<StAllowance> &ProductAllowances()
{
    static const QVector<StAllowance> allowances = Allowances(std::begin(kAllowed), std::end(kAllowed));
    return allowances;
}

const QList<QRegularExpression> &ForbiddenPatterns()
{
    static QList<QRegularExpression> forbidden;
    if (forbidden.isEmpty()) {
        for (const StForbidden &each : kForbidden)
            forbidden << QRegularExpression(QLatin1String(each.symbol));
    }
    return forbidden;
}

// Any of them: most symbols are none, and one match says so.
bool AnyForbidden(const QString &symbol)
{
    static const QRegularExpression any = [] {
        QStringList patterns;
        for (const StForbidden &each : kForbidden)
            patterns << QStringLiteral("(?:%1)").arg(QLatin1String(each.symbol));
        return QRegularExpression(patterns.join(QLatin1Char('|')));
    }();
    return any.match(symbol).hasMatch();
}

// One object as the check reads it: its source, the symbols it needs, and (read when an
// allowance asks which function calls one) the functions that call each.
struct StObject {
    QString object;
    QString source;
    QStringList symbols;
};

// The functions of `each` that call `symbol`; "(no function)" for a reference from
// data. Each object is disassembled once, for every forbidden symbol it needs.
QStringList CallersOf(const StObject &each, const QString &symbol, QString *error)
{
    static QMap<QString, QMap<QString, QStringList>> read;
    auto it = read.find(each.object);
    if (it == read.end()) {
        QSet<QString> wanted;
        for (const QString &needed : each.symbols) {
            if (AnyForbidden(needed))
                wanted << needed;
        }
        QMap<QString, QStringList> uses;
        if (!SymbolUses(each.object, wanted, &uses, error))
            return {};
        it = read.insert(each.object, uses);
    }
    const QStringList callers = it->value(symbol);
    return callers.isEmpty() ? QStringList{QStringLiteral("(no function)")} : callers;
}

// Each forbidden use in `each`, "symbol: what it is (called in function)", less what the
// allowances let it make; each allowance that let one through is counted.
QStringList Forbidden(const StObject &each, const QVector<StAllowance> &allowances, QVector<int> *allowedUsed,
                      QString *error)
{
    QStringList found;
    for (const QString &symbol : each.symbols) {
        if (!AnyForbidden(symbol))
            continue;
        for (int f = 0; f < ForbiddenPatterns().size(); ++f) {
            if (!ForbiddenPatterns().at(f).match(symbol).hasMatch())
                continue;
            QVector<int> candidates;
            bool anywhere = false;
            for (int a = 0; a < allowances.size(); ++a) {
                if (each.source == allowances.at(a).file && allowances.at(a).symbol.match(symbol).hasMatch()) {
                    candidates << a;
                    if (allowances.at(a).anywhere) {
                        anywhere = true;
                        if (allowedUsed)
                            ++(*allowedUsed)[a];
                    }
                }
            }
            const QString what = QLatin1String(kForbidden[f].what);
            if (anywhere)
                continue;
            if (candidates.isEmpty()) {
                found << QStringLiteral("%1: %2").arg(symbol, what);
                continue;
            }
            for (const QString &caller : CallersOf(each, symbol, error)) {
                bool may = false;
                for (const int a : qAsConst(candidates)) {
                    if (allowances.at(a).caller.match(caller).hasMatch()) {
                        may = true;
                        if (allowedUsed)
                            ++(*allowedUsed)[a];
                    }
                }
                if (!may)
                    found << QStringLiteral("%1: %2 (called in %3)").arg(symbol, what, caller);
            }
        }
    }
    found.removeDuplicates();
    return found;
}

// Every fault of `objects`: each forbidden use the allowances do not let through, and
// each allowance that let nothing through.
QStringList WallFaults(const QVector<StObject> &objects, const QVector<StAllowance> &allowances, QString *error)
{
    QVector<int> allowedUsed(allowances.size(), 0);
    QStringList found;
    for (const StObject &each : objects) {
        for (const QString &fault : Forbidden(each, allowances, &allowedUsed, error))
            found << each.source + QStringLiteral(": ") + fault;
    }
    for (int a = 0; a < allowedUsed.size(); ++a) {
        if (allowedUsed.at(a) == 0)
            found << QStringLiteral("%1: an allowance (%2) no longer stands: take it off the list")
                         .arg(allowances.at(a).file, allowances.at(a).reason);
    }
    found.sort();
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
    void checkFindsEachKind_data();
    void checkFindsEachKind();
    void checkPassesWhatIsNoFile();
    void checkHoldsAnAllowanceToItsCallers_data();
    void checkHoldsAnAllowanceToItsCallers();
    void checkFindsAWriterAddedBesideAnAllowance_data();
    void checkFindsAWriterAddedBesideAnAllowance();
    void checkFailsAnAllowanceThatStandsForNothing();
    void formNamesOnlyCompiledInPictures();

private:
    StObject Fixture(const QString &name) const;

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

StObject TestWallsFileWrites::Fixture(const QString &name) const
{
    for (auto it = m_objects.fixtures.cbegin(); it != m_objects.fixtures.cend(); ++it) {
        if (it.value().endsWith(name))
            return StObject{it.key(), it.value(), m_needed.value(it.key())};
    }
    return StObject();
}

// Every forbidden symbol an object of the program needs, outside the face and the list.
void TestWallsFileWrites::noObjectButTheFaceReachesAFile()
{
    QVector<StObject> objects;
    for (auto it = m_objects.product.cbegin(); it != m_objects.product.cend(); ++it)
        objects << StObject{it.key(), it.value(), m_needed.value(it.key())};
    QString error;
    const QStringList found = WallFaults(objects, ProductAllowances(), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // One line each: a failure message of its own would be cut short.
    for (const QString &fault : found)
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
    // Its constructor, or where it is inlined the open below it.
    QTest::newRow("std::ofstream")
        << R"(^std::basic_ofstream<char, std::char_traits<char> >::basic_ofstream\()"
           R"(|^std::basic_filebuf<char, std::char_traits<char> >::open\(|^std::__basic_file<char>::open\()";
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
    QTest::newRow("QFile::remove(a)") << R"(^QFile::remove\(QString const&\))";
    QTest::newRow("QDir(a).remove(b)") << R"(^QDir::remove\(QString const&\))";
    QTest::newRow("QFile::moveToTrash(a)") << R"(^QFile::moveToTrash\(QString const&)";
    QTest::newRow("QFile::setPermissions(a, p)") << R"(^QFile::setPermissions\(QString const&)";
    QTest::newRow("QDir().mkpath(a)") << R"(^QDir::mkpath\(QString const&\))";
    QTest::newRow("QDir(a).removeRecursively()") << R"(^QDir::removeRecursively\(\))";
    QTest::newRow("std::filesystem::copy_file(a, b)") << R"(^std::filesystem::copy_file\()";
    QTest::newRow("std::filesystem::rename(a, b)") << R"(^std::filesystem::rename\()";
    QTest::newRow("std::filesystem::resize_file(a, 0)") << R"(^std::filesystem::resize_file\()";
    QTest::newRow("std::filesystem::remove(a)") << R"(^std::filesystem::remove\()";
    QTest::newRow("unlink(a)") << "^unlink$";
    QTest::newRow("std::remove(a)") << "^remove$";
    QTest::newRow("syscall(SYS_openat, ...)") << "^syscall$";
    QTest::newRow("QTextDocumentWriter(a)") << R"(^QTextDocumentWriter::QTextDocumentWriter\(QString const&)";
    QTest::newRow("QTranslator::load(name, folder)") << R"(^QTranslator::load\(QString const&)";
    QTest::newRow("QFontDatabase::addApplicationFont(a)") << R"(^QFontDatabase::addApplicationFont\(QString const&)";
    QTest::newRow("QMimeDatabase().mimeTypeForFile(a)") << R"(^QMimeDatabase::mimeTypeForFile\(QString const&)";
    QTest::newRow("QImageReader(a).read()") << R"(^QImageReader::QImageReader\(QString const&)";
    QTest::newRow("QImage(a)") << R"(^QImage::QImage\(QString const&)";
    QTest::newRow("QImage::load(a)") << R"(^QImage::load\(QString const&)";
    QTest::newRow("QPixmap(a)") << R"(^QPixmap::QPixmap\(QString const&)";
    QTest::newRow("QIcon(a)") << R"(^QIcon::QIcon\(QString const&\))";
}

void TestWallsFileWrites::checkFindsEachWriter()
{
    QFETCH(QString, symbol);
    const StObject writes = Fixture(QStringLiteral("writes_fixture.cpp"));
    QVERIFY2(!writes.symbols.isEmpty(), "the writers' fixture was not found");
    QString error;
    const QStringList found = Forbidden(writes, {}, nullptr, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // Each entry is "symbol: what it is".
    const QRegularExpression expected(symbol);
    bool any = false;
    for (const QString &entry : found)
        any = any || expected.match(entry.section(QStringLiteral(": "), 0, 0)).hasMatch();
    QVERIFY2(any, qPrintable(QStringLiteral("not found among: ") + found.join(QStringLiteral("; "))));
}

// Every kind the check names is shown: the writers' fixture needs a symbol of each, in
// this build type.
void TestWallsFileWrites::checkFindsEachKind_data()
{
    QTest::addColumn<int>("kind");
    for (int f = 0; f < int(sizeof kForbidden / sizeof kForbidden[0]); ++f)
        QTest::newRow(kForbidden[f].symbol) << f;
}

void TestWallsFileWrites::checkFindsEachKind()
{
    QFETCH(int, kind);
    const StObject writes = Fixture(QStringLiteral("writes_fixture.cpp"));
    QVERIFY2(!writes.symbols.isEmpty(), "the writers' fixture was not found");
    const QRegularExpression pattern = ForbiddenPatterns().at(kind);
    const bool shown = std::any_of(writes.symbols.cbegin(), writes.symbols.cend(),
                                   [&pattern](const QString &symbol) { return pattern.match(symbol).hasMatch(); });
    QVERIFY2(shown, qPrintable(QStringLiteral("no symbol of the fixture is %1").arg(QLatin1String(kForbidden[kind].what))));
}

// Bytes written to memory, a file looked at, a QFile left unnamed for the face, a
// picture, a translation and a font read from memory: nothing found
// (harmless_fixture.cpp).
void TestWallsFileWrites::checkPassesWhatIsNoFile()
{
    const StObject harmless = Fixture(QStringLiteral("harmless_fixture.cpp"));
    QVERIFY2(!harmless.symbols.isEmpty(), "the harmless fixture was not found");
    QString error;
    const QStringList found = Forbidden(harmless, ProductAllowances(), nullptr, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QVERIFY2(found.isEmpty(), qPrintable(found.join(QLatin1Char('\n'))));
}

// An allowance lets its symbol through from the functions it names, and from no other
// function of its file.
void TestWallsFileWrites::checkHoldsAnAllowanceToItsCallers_data()
{
    QTest::addColumn<QString>("caller");
    QTest::addColumn<QString>("allowedIn");
    QTest::addColumn<QString>("foundIn");
    QTest::newRow("a read allowed, a write beside it")
        << R"(^WallWrites::PictureReadPlainly\()" << "WallWrites::PictureReadPlainly("
        << "WallWrites::WriteOnlySpelledAsItsFlag(";
    QTest::newRow("a write allowed, a read beside it")
        << R"(^WallWrites::WriteOnlySpelledAsItsFlag\()" << "WallWrites::WriteOnlySpelledAsItsFlag("
        << "WallWrites::PictureReadPlainly(";
}

void TestWallsFileWrites::checkHoldsAnAllowanceToItsCallers()
{
    QFETCH(QString, caller);
    QFETCH(QString, allowedIn);
    QFETCH(QString, foundIn);
    const StObject writes = Fixture(QStringLiteral("writes_fixture.cpp"));
    QVERIFY2(!writes.symbols.isEmpty(), "the writers' fixture was not found");
    StAllowance allowance;
    allowance.file = writes.source;
    allowance.anywhere = false;
    allowance.caller.setPattern(caller);
    allowance.symbol.setPattern(QStringLiteral(R"(^QFile::open\()"));
    QString error;
    const QStringList found = Forbidden(writes, {allowance}, nullptr, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList opens = found.filter(QRegularExpression(QStringLiteral(R"(^QFile::open\()")));
    QVERIFY2(!opens.filter(QStringLiteral("called in ") + foundIn).isEmpty(),
             qPrintable(QStringLiteral("not found among: ") + opens.join(QStringLiteral("; "))));
    QVERIFY2(opens.filter(QStringLiteral("called in ") + allowedIn).isEmpty(), qPrintable(opens.join(QStringLiteral("; "))));
}

// A file the list allows a use to, outside the face, given a write open of its own (the
// writers' fixture, read as if compiled from that file): the open is found.
void TestWallsFileWrites::checkFindsAWriterAddedBesideAnAllowance_data()
{
    QTest::addColumn<QString>("file");
    QStringList files;
    for (const StAllowed &allowed : kAllowed) {
        // Not the face's own files: those may open anything.
        if (allowed.caller || qstrcmp(allowed.symbol, ".") != 0)
            files << QLatin1String(allowed.file);
    }
    // Files the list allowed a QFile to before each went through the face.
    files << QStringLiteral("tools/LegalDialog.cpp") << QStringLiteral("views/QvzPictureReader.cpp");
    files.removeDuplicates();
    for (const QString &file : qAsConst(files))
        QTest::newRow(qPrintable(file)) << file;
}

void TestWallsFileWrites::checkFindsAWriterAddedBesideAnAllowance()
{
    QFETCH(QString, file);
    StObject writes = Fixture(QStringLiteral("writes_fixture.cpp"));
    QVERIFY2(!writes.symbols.isEmpty(), "the writers' fixture was not found");
    writes.source = file;
    QString error;
    const QStringList found = Forbidden(writes, ProductAllowances(), nullptr, &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    const QStringList opens = found.filter(QRegularExpression(QStringLiteral(R"(^QFile::open\()")));
    QVERIFY2(!opens.isEmpty(), qPrintable(QStringLiteral("no write open found among: ") + found.join(QStringLiteral("; "))));
}

// An allowance that lets nothing through fails the wall.
void TestWallsFileWrites::checkFailsAnAllowanceThatStandsForNothing()
{
    const StObject harmless = Fixture(QStringLiteral("harmless_fixture.cpp"));
    QVERIFY2(!harmless.symbols.isEmpty(), "the harmless fixture was not found");
    const StAllowed stale[] = {
        {"tests/walls/harmless_fixture.cpp", nullptr, R"(^QFile::open\()", "a stale allowance"},
    };
    QString error;
    const QStringList found = WallFaults({harmless}, Allowances(std::begin(stale), std::end(stale)), &error);
    QVERIFY2(error.isEmpty(), qPrintable(error));
    QCOMPARE(found, QStringList{QStringLiteral("tests/walls/harmless_fixture.cpp: an allowance (a stale allowance) no "
                                               "longer stands: take it off the list")});
}

// The forms' code (uic's setupUi) names its pictures by the paths the forms give: each
// must be one compiled into the program, as the allowance of setupUi says.
void TestWallsFileWrites::formNamesOnlyCompiledInPictures()
{
    QDirIterator it(QStringLiteral(MESHLOOK_SOURCE_DIR), QStringList{QStringLiteral("*.ui")}, QDir::Files,
                    QDirIterator::Subdirectories);
    static const QRegularExpression picture(
        QStringLiteral(R"(<(pixmap|normaloff|normalon|disabledoff|disabledon|activeoff|activeon|selectedoff|selectedon)>([^<]*)<)"
                       R"(|<iconset( [^>]*)?>\s*([^<\s][^<]*)<)"));
    int forms = 0;
    int pictures = 0;
    QStringList outside;
    while (it.hasNext()) {
        const QString path = it.next();
        const QString relative = QDir(QStringLiteral(MESHLOOK_SOURCE_DIR)).relativeFilePath(path);
        if (relative.startsWith(QLatin1String("build")) || relative.startsWith(QLatin1String("tests/")))
            continue;
        QFile form(path);
        QVERIFY2(form.open(QIODevice::ReadOnly), qPrintable(path));
        ++forms;
        const QString text = QString::fromUtf8(form.readAll());
        for (auto match = picture.globalMatch(text); match.hasNext();) {
            const QRegularExpressionMatch each = match.next();
            const QString name = each.captured(2).isEmpty() ? each.captured(4).trimmed() : each.captured(2).trimmed();
            ++pictures;
            if (!name.startsWith(QLatin1String(":/")))
                outside << relative + QStringLiteral(": ") + name;
        }
    }
    QVERIFY2(forms > 0, "no form found");
    QVERIFY2(pictures > 0, "no picture of a form found");
    QVERIFY2(outside.isEmpty(), qPrintable(QStringLiteral("a form names a picture that is no resource: ") + outside.join(QStringLiteral("; "))));
}

QTEST_GUILESS_MAIN(TestWallsFileWrites)

#include "tst_walls_filewrites.moc"
