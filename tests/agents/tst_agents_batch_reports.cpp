// The records a batch run leaves (result reports, text logs) and the cancel question
// of the run dialogs.

#include "AgentDialogsHarness.h"

#include "agents/AgentBatchState.h"
#include "agents/CancelMsgDialog.h"
#include "agents/ExecutionResultLog.h"
#include "common/CStringResorceCommon.h"
#include "common/QvzFileLimits.h"
#include "common/QvzFolders.h"
#include "common/QvzProduct.h"
#include "common/QvzSaveQueue.h"
#include "common/QvzTiming.h"
#include "support/CutWrites.h"
#include "support/FailingSave.h"
#include "support/Latin1Locale.h"
#include "support/OwnTestHome.h"
#include "support/ThreadSyscalls.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>

namespace {

// The length is given because a report is compared byte for byte: the constant is the UTF-8 byte
// order mark and nothing more. Reports saved by the user start with it once, text log records
// carry one each, and automatic reports have none.
const QByteArray kBom("\xEF\xBB\xBF", 3);

// Makes the folder on the way, so a screenshot can be saved into a fresh build directory; a folder
// that is already there is no error.
QString Artefacts()
{
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR) + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    return folder;
}

// A file that cannot be opened reads the same as an empty one. A compare with expected bytes
// therefore needs those bytes to be non-empty, or a missing file on both sides would pass.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The checked-in report with the product line of this build.
QByteArray ExpectedReport(const QString &name)
{
    QByteArray bytes = ReadAll(QStringLiteral(AGENTS_TEST_DATA) + QStringLiteral("/reports/") + name);
    // The product name and version change from build to build, so the checked-in file holds a
    // placeholder and the rest of it is compared literally.
    bytes.replace("@PRODUCT@", (QvzProductName() + QLatin1Char(' ') + QvzProductVersion()).toUtf8());
    return bytes;
}

// Two agents: one completed whose name holds a comma and a file name with a comma
// and quotes, one failed whose name holds a line break.
ST_ExecutionLogInfo TwoAgentRun(E_ExecutionType type)
{
    // Times and counts are fixed texts rather than readings of the clock, so the same run gives
    // the same bytes each time and can be held against a checked-in file.
    ST_ExecutionLogInfo info;
    info.startTime = QStringLiteral("2024/05/06 07:08:09");
    info.agentCount = QStringLiteral("2");
    info.endTime = QStringLiteral("2024/05/06 07:10:00");
    info.completedCount = QStringLiteral("1");
    info.failedCount = QStringLiteral("1");
    info.suspendedCount = QStringLiteral("0");
    // Only a firmware run fills these two, which makes its five counts; a CONFIG run leaves them
    // unset and reports three.
    if (type == EXECUTION_TYPE_FIRMWARE_UPDATE) {
        info.transferOnlyCount = QStringLiteral("0");
        info.notExecutedCount = QStringLiteral("0");
    }
    ST_ExecutionLogDetail done;
    done.resultText = QStringLiteral("完了");
    done.route = QStringLiteral("PC-1");
    done.modelName = QStringLiteral("JXQ4700-24G");
    done.deviceName = QStringLiteral("Rack 1, left");
    ST_ExecutionLogDetail failed;
    failed.resultText = QStringLiteral("失敗 (タイムアウト)");
    failed.route = QStringLiteral("PC");
    failed.modelName = QStringLiteral("JXQ4610-8P");
    // The pair \r\n is one line break in a device name. Written as it is, it would split the
    // agent's row in two and move the columns after it.
    failed.deviceName = QStringLiteral("line one\r\ntwo");
    if (type == EXECUTION_TYPE_FIRMWARE_UPDATE) {
        // Goes over pointers so that the two named details themselves are filled; they are put
        // into the run only at the end.
        for (ST_ExecutionLogDetail *detail : {&done, &failed}) {
            detail->updateFile = QStringLiteral("fw.bin");
            detail->fileRevision = QStringLiteral("Rev.1.02.03");
            detail->revisionBefore = QStringLiteral("Rev.1.00.00");
        }
        // The failed agent gets no revision after the update, so the report has to show an empty
        // last value without losing the column.
        done.revisionAfter = QStringLiteral("Rev.1.02.03");
    } else {
        // References pick the one field that belongs to the run's type, so the two file names
        // below are written once for import and export alike. The other field stays empty.
        QString &doneFile = type == EXECUTION_TYPE_CONFIG_IMPORT ? done.importFile : done.exportFile;
        QString &failedFile = type == EXECUTION_TYPE_CONFIG_IMPORT ? failed.importFile : failed.exportFile;
        doneFile = QStringLiteral("a,\"b\".conf");
        failedFile = QStringLiteral("00_a0_de_11_22_33.conf");
    }
    info.details = {done, failed};
    return info;
}

// Names come sorted, and a folder that does not exist gives an empty list rather than an error.
// Callers check the size before they take the first name.
QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Stands in for the firmware run dialog: the four members the cancel question
// connects to by name, recording the order of the calls.
class CFirmwareRunStandIn : public QWidget
{
    Q_OBJECT
public:
    // The names of the slots in the order they ran. The tests compare the whole list, so a
    // missing, doubled or swapped call shows.
    QStringList calls;
    // Set by a test before it clicks Yes; it decides whether Slot_Abort answers by itself.
    bool workerEnded = false;

signals:
    void Signal_AbortComplete();

public slots:
    // The slots keep these exact names and empty parameter lists, since a connection made by name
    // is matched at run time and a renamed slot would still compile.
    void Slot_Pause() { calls.append(QStringLiteral("pause")); }
    void Slot_Resume() { calls.append(QStringLiteral("resume")); }
    // With workerEnded set, the completion signal goes out from inside this call, so the dialog
    // hears of the end while it is still handling the click on Yes.
    void Slot_Abort()
    {
        calls.append(QStringLiteral("abort"));
        // A worker that has already ended sends no completion of its own.
        if (workerEnded)
            emit Signal_AbortComplete();
    }
};

// Holds the first text log record of an export run at the save queue's worker until
// the test lets it go: a disk that stalls.
namespace HeldAppend {
// A handshake of two semaphores: the worker releases entered once it stands in the hook, then
// waits on go until the test releases it.
QSemaphore entered;
QSemaphore go;
// Atomic because the test's thread sets it and the worker takes it.
std::atomic<bool> armed{false};
// Runs on the save queue's worker for each key it is set to see, so it must let the others pass
// without delay.
void Hook(const QString &key)
{
    // The key is looked at first, so a job for another folder does not use up the arming. The
    // exchange then lets just one record in: the first takes true and leaves false, and the
    // records after it go straight through.
    if (key.contains(QLatin1String("/cfg_export/")) && armed.exchange(false)) {
        entered.release();
        // The wait ends after 60 seconds even without a release, so a test that stops early cannot
        // hold the worker for good.
        go.tryAcquire(1, 60000);
    }
}
} // namespace HeldAppend

} // namespace

// The tests fall into two groups. The report group builds a run with TwoAgentRun, hands it to the
// report or log functions and reads the bytes back, waiting for the shared save queue to be idle
// where the write happens on its worker. The cancel group drives CancelMsgDialog by its named
// buttons, with CFirmwareRunStandIn as the firmware run or a CAgentBatchState as the CONFIG
// worker. They share m_dialogs and the data folder, both reset around each test.
class TestAgentsBatchReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // ---- Reports ----
    void reportBytes_data();
    void reportBytes();
    void reportWithoutDetailsEndsWithColumnLine_data();
    void reportWithoutDetailsEndsWithColumnLine();
    void unknownTypeWritesNothing();
    void autoReportIsUtf8WithoutMarkUnderAnyLocale();
    void autoReportSameSecondReplaces();
    void failedWriteKeepsOldFileAndSaysSo();
    void cutReportKeepsTheOldFileAndSaysSo();
    void reportLargerThanAnyRunMakesKeepsTheOldFile_data();
    void reportLargerThanAnyRunMakesKeepsTheOldFile();
    void manualSaveStartsWithMark();
    void manualSaveCancelledWritesNothing();
    void reportSavesWindowThreadMakesNoFileCall_data();
    void reportSavesWindowThreadMakesNoFileCall();
    void textLogRecordsEachCarryAMark();
    void textLogAppendsLeaveTheWindowThreadFree();

    // ---- Cancel question ----
    void cancelOpensAs_data();
    void cancelOpensAs();
    void firmwareNoResumes();
    void firmwareYesResumesThenAbortsAndWaits();
    void firmwareAbortAfterWorkerEndedShowsOkAtOnce();
    void configYesWaitsForWorker();
    void configYesWithIdleWorkerClosesOnFirstPoll();
    void escapeNeverCloses_data();
    void escapeNeverCloses();
    void cancelScreenshots();

private:
    // Takes the place of message boxes and file dialogs: it keeps what was shown and asked, and
    // answers file questions from fileAnswers. The program holds a pointer to it, so init()
    // assigns a new value in place instead of making another object.
    CAnsweringDialogs m_dialogs;
};

// The private home is entered first, because the special folders that the tests empty and fill
// must not be those of the user running them.
void TestAgentsBatchReports::initTestCase()
{
    OwnTestHome::Enter();
    QVZCMN_RegisterCatalogueTypes();
    // Scales the program's waits down to a twentieth, the polls of the cancel question among them.
    // Tests that wait for polls ask QvzTiming for the scaled length instead of using a number of
    // their own.
    QvzTiming::SetScalePercent(5);
}

// Runs before each test function and each data row.
void TestAgentsBatchReports::init()
{
    // Drops boxes, questions and prepared answers of the test before, so counts such as "one box"
    // start from zero.
    m_dialogs = CAnsweringDialogs();
    SetQvzUserDialogs(&m_dialogs);
    // Several tests expect exactly one report in a folder, or no result folder at all, which holds
    // only if nothing is left from an earlier test or run.
    QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)).removeRecursively();
}

// QtTest calls this after a failed or skipped test too, so neither the dialogs pointer nor files
// on disk outlive the test that made them.
void TestAgentsBatchReports::cleanup()
{
    SetQvzUserDialogs(nullptr);
    QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)).removeRecursively();
}

// The type column holds the value of E_ExecutionType: 0 is the firmware update, 1 the CONFIG
// import and 2 the CONFIG export. The test casts it back.
void TestAgentsBatchReports::reportBytes_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("file");
    QTest::newRow("firmware: eight columns, five counts") << 0 << QStringLiteral("report_fwup.csv");
    QTest::newRow("CONFIG import: five columns, three counts") << 1 << QStringLiteral("report_cfg_import.csv");
    QTest::newRow("CONFIG export: five columns, three counts") << 2 << QStringLiteral("report_cfg_export.csv");
}

// A comma or quote in a value is quoted and a line break blanked, so the
// columns stay where they are.
void TestAgentsBatchReports::reportBytes()
{
    QFETCH(int, type);
    QFETCH(QString, file);
    const auto kind = static_cast<E_ExecutionType>(type);
    const QByteArray expected = ExpectedReport(file);
    // A missing checked-in file reads as empty; this line reports that directly instead of a
    // puzzling difference of bytes below.
    QVERIFY(!expected.isEmpty());
    // The last argument decides about the mark alone: false gives the bare text, true the same
    // bytes with three more in front.
    QCOMPARE(ExecutionResultReportBytes(kind, TwoAgentRun(kind), false), expected);
    QCOMPARE(ExecutionResultReportBytes(kind, TwoAgentRun(kind), true), kBom + expected);
    // The wrappers are the general operation of their type.
    const ST_ExecutionLogInfo info = TwoAgentRun(kind);
    // Header and body joined make the whole report, so their text in UTF-8 has to equal the bytes
    // checked above without the mark. The chain picks the pair of wrappers for the row's type.
    const QString text = kind == EXECUTION_TYPE_FIRMWARE_UPDATE
            ? CreateExecutionResultLogHeaderUpdateFirmware(info) + CreateExecutionResultLogBodyUpdateFirmware(info)
            : kind == EXECUTION_TYPE_CONFIG_IMPORT
            ? CreateExecutionResultLogHeaderConfigImport(info) + CreateExecutionResultLogBodyConfigImport(info)
            : CreateExecutionResultLogHeaderConfigExport(info) + CreateExecutionResultLogBodyConfigExport(info);
    QCOMPARE(text.toUtf8(), expected);
}

// The firmware line names eight columns and ends in a comma, the two CONFIG lines name five and do
// not. The comma is part of the expected text, so dropping it counts as a change of format.
void TestAgentsBatchReports::reportWithoutDetailsEndsWithColumnLine_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("lastLine");
    QTest::newRow("firmware, with its trailing comma") << 0
            << QStringLiteral("実行結果,経路,機種名,機器名または機器ラベル,更新に使用したファイル,ファイルのリビジョン,"
                              "更新前のファームウェアリビジョン,更新後のファームウェアリビジョン,\n");
    QTest::newRow("import") << 1 << QStringLiteral("実行結果,経路,機種名,機器名または機器ラベル,インポートしたCONFIGファイル\n");
    QTest::newRow("export") << 2
                            << QStringLiteral("実行結果,経路,機種名,機器名または機器ラベル,エクスポートされたCONFIGのファイル名\n");
}

// A default-made run has no details. The body must still end with the section title and the column
// names, with no row and no blank line after them.
void TestAgentsBatchReports::reportWithoutDetailsEndsWithColumnLine()
{
    QFETCH(int, type);
    QFETCH(QString, lastLine);
    const QString body = CreateExecutionResultLogBody(static_cast<E_ExecutionType>(type), ST_ExecutionLogInfo());
    QVERIFY2(body.endsWith(QStringLiteral("[実行結果の詳細]\n") + lastLine), qPrintable(body));
}

// Unknown means both sides of the known range 0 to 2: the value 3 just past it and -1 below it. A
// lookup that checks only the upper end would read in front of its table for -1.
void TestAgentsBatchReports::unknownTypeWritesNothing()
{
    const auto unknown = static_cast<E_ExecutionType>(3);
    QVERIFY(CreateExecutionResultLogHeader(unknown, TwoAgentRun(EXECUTION_TYPE_CONFIG_IMPORT)).isEmpty());
    QVERIFY(CreateExecutionResultLogBody(unknown, TwoAgentRun(EXECUTION_TYPE_CONFIG_IMPORT)).isEmpty());
    QVERIFY(ExecutionResultReportBytes(unknown, ST_ExecutionLogInfo(), true).isEmpty());
    ST_AutoLogInfo out;
    GetAutoLogInfo(unknown, &out);
    // Both names stay null, which is how a caller can tell that the type has no folder or file
    // name.
    QVERIFY(!out.dirName && !out.fileName);
    GetAutoLogInfo(static_cast<E_ExecutionType>(-1), &out);
    QVERIFY(!out.dirName && !out.fileName);
    QVERIFY(GetLogDirName(unknown).isEmpty());
    QVERIFY(GetLogFileName(unknown).isEmpty());
    ResultAutoSaveCsv(unknown, nullptr, ST_ExecutionLogInfo());
    // Not even the folder may be made for a type without a report.
    QVERIFY(!QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_RESULT)).exists());
    // -1 tells that the record was refused outright; a record taken for writing gives 0.
    QCOMPARE(AppendExecutionTextLog(unknown, QStringLiteral("x.txt"), QStringLiteral("x")), -1);
}

// The locale object lives for the whole test, so the save runs under Latin-1, which cannot hold
// the Japanese texts of the report. Bytes that depended on the locale would differ from the
// checked-in file.
void TestAgentsBatchReports::autoReportIsUtf8WithoutMarkUnderAnyLocale()
{
    Latin1Locale latin1;
    // The file name carries the second of the save, which falls between this reading and the one
    // after the wait. If the clock goes from 07:08:09 to 07:08:10 meanwhile, either name is right,
    // so both are accepted.
    const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    ResultAutoSaveCsv(EXECUTION_TYPE_CONFIG_EXPORT, nullptr, TwoAgentRun(EXECUTION_TYPE_CONFIG_EXPORT));
    // The call above only hands the report to the save queue; the folder may be read once the
    // queue is idle.
    QTRY_VERIFY_WITH_TIMEOUT(CQvzSaveQueue::Shared().Idle(), 30000);
    const QString after = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    const QString folder = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_RESULT) + QStringLiteral("/cfg_export");
    const QStringList files = FilesIn(folder);
    QCOMPARE(files.size(), 1);
    QVERIFY2(files.first() == QStringLiteral("cfg_export_%1.csv").arg(before)
                     || files.first() == QStringLiteral("cfg_export_%1.csv").arg(after),
             qPrintable(files.first()));
    QCOMPARE(ReadAll(folder + QLatin1Char('/') + files.first()), ExpectedReport(QStringLiteral("report_cfg_export.csv")));
    QVERIFY(m_dialogs.boxes.isEmpty());
}

void TestAgentsBatchReports::autoReportSameSecondReplaces()
{
    // Within one second both reports take one name: the second replaces the first
    // whole, never leaving a mix.
    ST_ExecutionLogInfo second = TwoAgentRun(EXECUTION_TYPE_CONFIG_IMPORT);
    // One row fewer makes the second report shorter than the first, so a tail of the first left in
    // the file would show in the compare.
    second.details.removeLast();
    const QString folder = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_RESULT) + QStringLiteral("/cfg_import");
    for (int attempt = 0; attempt < 5; ++attempt) {
        // An attempt that crossed a second leaves two files behind, and the next one would then
        // count them as well.
        QDir(folder).removeRecursively();
        const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
        ResultAutoSaveCsv(EXECUTION_TYPE_CONFIG_IMPORT, nullptr, TwoAgentRun(EXECUTION_TYPE_CONFIG_IMPORT));
        ResultAutoSaveCsv(EXECUTION_TYPE_CONFIG_IMPORT, nullptr, second);
        // The clock is read again only after the queue is idle. An unchanged stamp then proves
        // that both reports took their name within one second.
        QTRY_VERIFY_WITH_TIMEOUT(CQvzSaveQueue::Shared().Idle(), 30000);
        if (QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss")) != stamp)
            continue; // the second turned over between the two; try again
        QCOMPARE(FilesIn(folder).size(), 1);
        QCOMPARE(ReadAll(folder + QLatin1Char('/') + FilesIn(folder).first()),
                 ExecutionResultReportBytes(EXECUTION_TYPE_CONFIG_IMPORT, second, false));
        return;
    }
    // Five crossings in a row say something about the machine's speed and nothing about the
    // replacing, hence a skip and not a failure.
    QSKIP("the clock's second turned over in every attempt");
}

void TestAgentsBatchReports::failedWriteKeepsOldFileAndSaysSo()
{
    QTemporaryDir dir;
    // A folder in the way of the file: it can neither be opened nor replaced.
    const QString blocked = dir.path() + QStringLiteral("/report.csv");
    // The folder is given a content, so it cannot be removed as an empty one to make room for the
    // report.
    QVERIFY(QDir().mkpath(blocked + QStringLiteral("/inside")));
    // WriteLog does its work before it returns, so its result and the box can be checked at once,
    // without waiting for the save queue.
    QVERIFY(!WriteLog(EXECUTION_TYPE_CONFIG_IMPORT, blocked, nullptr, TwoAgentRun(EXECUTION_TYPE_CONFIG_IMPORT)));
    QCOMPARE(m_dialogs.boxes.size(), 1);
    QVERIFY2(m_dialogs.boxes.first().startsWith(QStringLiteral("Unable to open file:")), qPrintable(m_dialogs.boxes.first()));
    QVERIFY(QFileInfo(blocked).isDir());

    // A missing folder: nothing is made, the box tells why.
    const QString missing = dir.path() + QStringLiteral("/no/such/report.csv");
    QVERIFY(!WriteLog(EXECUTION_TYPE_CONFIG_IMPORT, missing, nullptr, TwoAgentRun(EXECUTION_TYPE_CONFIG_IMPORT)));
    // The boxes add up within a test: the second is this failure's, the first came from the
    // blocked path.
    QCOMPARE(m_dialogs.boxes.size(), 2);
    QVERIFY(!QFileInfo::exists(missing));
}

// A report on a disk that takes all but its last byte: not saved, the box says so, and
// the older report stays byte for byte.
void TestAgentsBatchReports::cutReportKeepsTheOldFileAndSaysSo()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/report.csv");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old report\n");
    old.close();
    const ST_ExecutionLogInfo run = TwoAgentRun(EXECUTION_TYPE_CONFIG_IMPORT);
    const QByteArray whole = ExecutionResultReportBytes(EXECUTION_TYPE_CONFIG_IMPORT, run, false);
    // Starts with the value that would fail the check, so only a real answer of WriteLog can turn
    // it to false.
    bool written = true;
    {
        // One byte less than the report needs: a report of 500 bytes meets a limit of 499. The
        // write starts well and fails at its very end, the case in which a report written straight
        // over the old one would already have destroyed it. The block ends the limit's life before
        // the checks.
        CFileSizeLimit limit(static_cast<rlim_t>(whole.size() - 1));
        QVERIFY(limit.IsSet());
        written = WriteLog(EXECUTION_TYPE_CONFIG_IMPORT, path, nullptr, run);
    }
    QVERIFY(!written);
    QCOMPARE(m_dialogs.boxes.size(), 1);
    QVERIFY2(m_dialogs.boxes.first().startsWith(QStringLiteral("Unable to open file:")), qPrintable(m_dialogs.boxes.first()));
    QCOMPARE(ReadAll(path), QByteArray("old report\n"));
    // Hidden files are listed too, so a temporary file left beside the report would be found even
    // if its name began with a dot.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.csv")});
}

// The file names alone make 2,000 x 16,000 = 32,000,000 bytes in the first row and 2,100 x 16,000
// = 33,600,000 in the second. The bound has to lie between the two reports.
void TestAgentsBatchReports::reportLargerThanAnyRunMakesKeepsTheOldFile_data()
{
    QTest::addColumn<int>("agents"); // each with a file name of 16,000 characters
    QTest::addColumn<bool>("written");
    QTest::newRow("2,000 agents: within a report's bound") << 2000 << true;
    QTest::newRow("2,100 agents: more than a report can be") << 2100 << false;
}

// A report of more than the largest run makes is not written: the box says so, and
// the older report stays byte for byte.
void TestAgentsBatchReports::reportLargerThanAnyRunMakesKeepsTheOldFile()
{
    QFETCH(int, agents);
    QFETCH(bool, written);
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/report.csv");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old report\n");
    old.close();
    ST_ExecutionLogInfo run = TwoAgentRun(EXECUTION_TYPE_CONFIG_IMPORT);
    ST_ExecutionLogDetail detail = run.details.first();
    // A plain Latin letter takes one byte in UTF-8, so 16,000 characters are 16,000 bytes of the
    // report.
    detail.importFile = QString(16000, QLatin1Char('f'));
    run.details.clear();
    for (int i = 0; i < agents; ++i)
        run.details.append(detail);
    const qint64 size = ExecutionResultReportBytes(EXECUTION_TYPE_CONFIG_IMPORT, run, false).size();
    // Checks the row against the bound itself before the save is tried. If the bound is changed,
    // this line fails first and shows that the agent counts need changing too.
    QCOMPARE(size > kMaxExecutionReportFileBytes, !written);
    QCOMPARE(WriteLog(EXECUTION_TYPE_CONFIG_IMPORT, path, nullptr, run), written);
    // 11 is the length of "old report" with its line end, so the refused report has left the old
    // file at its size.
    QCOMPARE(QFileInfo(path).size(), written ? size : qint64(11));
    QCOMPARE(m_dialogs.boxes.size(), written ? 0 : 1);
    if (!written)
        QVERIFY2(m_dialogs.boxes.first().startsWith(QStringLiteral("Unable to open file:")),
                 qPrintable(m_dialogs.boxes.first()));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("report.csv")});
}

void TestAgentsBatchReports::manualSaveStartsWithMark()
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/mine.csv");
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    // The old content has nothing in common with a report, so a single byte of it left over breaks
    // the compare below.
    old.write(QByteArray(4096, 'x'));
    old.close();
    m_dialogs.fileAnswers = QStringList{path};
    QWidget parent;
    QVERIFY(SaveExecutionResultCsvAs(EXECUTION_TYPE_CONFIG_IMPORT, &parent, TwoAgentRun(EXECUTION_TYPE_CONFIG_IMPORT)));
    // A true result means that the user chose a path and the save was handed over. Whether it
    // worked is known only when the queue is idle.
    QTRY_VERIFY_WITH_TIMEOUT(CQvzSaveQueue::Shared().Idle(), 30000);
    // A failed save shows its box on the window's thread after the worker is done. The events are
    // run first, or the empty list of boxes would prove nothing.
    QCoreApplication::processEvents();
    QVERIFY(m_dialogs.boxes.isEmpty());
    QCOMPARE(ReadAll(path), kBom + ExpectedReport(QStringLiteral("report_cfg_import.csv")));
    QCOMPARE(m_dialogs.fileAsks.size(), 1);
    // Drops the five characters that stand before the path in the recorded question.
    const QString proposed = m_dialogs.fileAsks.first().mid(5);
    QVERIFY2(proposed.startsWith(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DOCUMENTS) + QDir::separator()
                                 + QStringLiteral("result_cfg_import_")),
             qPrintable(proposed));
    // Counts the characters after the last underscore. For result_cfg_import_20240506070809 that
    // is 32 - 17 - 1 = 14, the digits of a time stamp, so the proposed name ends with the stamp
    // and has no suffix.
    QCOMPARE(proposed.size() - proposed.lastIndexOf(QLatin1Char('_')) - 1, 14);
}

void TestAgentsBatchReports::manualSaveCancelledWritesNothing()
{
    QTemporaryDir dir;
    // No answer was prepared in fileAnswers, which stands for a user who cancels the file dialog.
    // The question is asked once, the result is false, and a cancel is no error, so no box
    // follows.
    QVERIFY(!SaveExecutionResultCsvAs(EXECUTION_TYPE_CONFIG_EXPORT, nullptr, TwoAgentRun(EXECUTION_TYPE_CONFIG_EXPORT)));
    QCOMPARE(m_dialogs.fileAsks.size(), 1);
    QVERIFY(m_dialogs.boxes.isEmpty());
    QVERIFY(FilesIn(dir.path()).isEmpty());
}

// The folder and fifo rows are for the user's save only, where the test knows the target path
// beforehand. An automatic report's name holds the time of its save.
void TestAgentsBatchReports::reportSavesWindowThreadMakesNoFileCall_data()
{
    QTest::addColumn<bool>("manual");
    QTest::addColumn<QString>("failing");
    for (const char *kind : {"none", "read-only folder", "full disk", "fifo at the path", "size bound"})
        QTest::addRow("saved as: %s", kind) << true << QString::fromLatin1(kind);
    for (const char *kind : {"none", "full disk", "size bound"})
        QTest::addRow("automatic: %s", kind) << false << QString::fromLatin1(kind);
}

// A run's report, automatic or saved as the user asks, is written off the window's
// thread, which makes no call on a path (a disk or mount that stalls would stall the
// window): the file is there, or the user's save says why not in a box when the
// worker is done; the automatic one says so in the log alone.
void TestAgentsBatchReports::reportSavesWindowThreadMakesNoFileCall()
{
    QFETCH(bool, manual);
    QFETCH(QString, failing);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mine.csv"));
    const QString results = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_RESULT) + QStringLiteral("/cfg_export");
    QDir(results).removeRecursively();
    // The fault is prepared before the trace starts, so that the test's own work on paths is not
    // counted against the window's thread.
    CFailingSave save(failing);
    if (!save.Place(dir.path(), path))
        MESHLOOK_SKIP_NEEDS_ROOT("a read-only mount is made by root only");
    QWidget parent;
    m_dialogs.fileAnswers = QStringList{path};
    CThreadSyscalls trace;
    THREAD_SYSCALLS_START(trace, CThreadSyscalls::CurrentThread());
    QVERIFY(save.Arm());
    if (manual)
        QVERIFY(SaveExecutionResultCsvAs(EXECUTION_TYPE_CONFIG_EXPORT, &parent, TwoAgentRun(EXECUTION_TYPE_CONFIG_EXPORT)));
    else
        ResultAutoSaveCsv(EXECUTION_TYPE_CONFIG_EXPORT, &parent, TwoAgentRun(EXECUTION_TYPE_CONFIG_EXPORT));
    // The trace goes on through the wait and the events after it, so what the window's thread does
    // when the worker reports back is covered as well, not just the call that starts the save.
    QTRY_VERIFY_WITH_TIMEOUT(CQvzSaveQueue::Shared().Idle(), 30000);
    QCoreApplication::processEvents();
    // Stopped before the checks, because reading the report back happens on this same thread and
    // would be recorded as a file call.
    const QStringList calls = trace.Stop();
    save.Disarm();
    QVERIFY2(calls.isEmpty(), qPrintable(QStringLiteral("the window's thread called: ") + calls.join(QLatin1Char('\n'))));
    const QByteArray report = ExpectedReport(QStringLiteral("report_cfg_export.csv"));
    if (!manual) {
        // An automatic report shows no box in the failing rows either; the user did not ask for it
        // and the run goes on.
        QVERIFY(m_dialogs.boxes.isEmpty());
        const QStringList files = FilesIn(results);
        if (save.Fault() == EQvzSaveFault::kNone) {
            QCOMPARE(files.size(), 1);
            QCOMPARE(ReadAll(results + QLatin1Char('/') + files.first()), report);
        } else {
            // A failed save leaves no half-written report behind in the folder.
            QCOMPARE(files, QStringList());
        }
        return;
    }
    if (save.Fault() == EQvzSaveFault::kNone) {
        QVERIFY(m_dialogs.boxes.isEmpty());
        QCOMPARE(CutWritesReadAll(path), kBom + report);
    } else {
        // The whole list is compared: exactly one box, with the path and the reason that belongs
        // to the fault.
        QCOMPARE(m_dialogs.boxes, QStringList{QStringLiteral("Unable to open file:") + save.UserText(path)});
    }
}

void TestAgentsBatchReports::textLogRecordsEachCarryAMark()
{
    const QString file = QStringLiteral("cfg_import_20240506070809.txt");
    QCOMPARE(AppendExecutionTextLog(EXECUTION_TYPE_CONFIG_IMPORT, file, QStringLiteral("first")), 0);
    // A name with a line break must not make a record of its own.
    QCOMPARE(AppendExecutionTextLog(EXECUTION_TYPE_CONFIG_IMPORT, file, QStringLiteral("second\n2000/01/01 00:00:00 forged")), 0);
    QCOMPARE(AppendExecutionTextLog(EXECUTION_TYPE_CONFIG_IMPORT, file, QStringLiteral("third")), 0);
    QTRY_VERIFY_WITH_TIMEOUT(CQvzSaveQueue::Shared().Idle(), 30000);
    const QByteArray bytes = ReadAll(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_LOG) + QStringLiteral("/cfg_import/") + file);
    const QList<QByteArray> records = bytes.split('\n');
    QCOMPARE(records.size(), 4); // three records and the empty rest after the last line end
    // One mark per record and not one per file. Together with the check of each record's start
    // below, this also rules out a mark in the middle of a record.
    QCOMPARE(bytes.count(kBom), 3);
    // The line break of the second message has become a blank, so its made-up date stays inside
    // the record instead of starting a line that looks genuine.
    const QList<QByteArray> messages = {"first", "second 2000/01/01 00:00:00 forged", "third"};
    for (int i = 0; i < 3; ++i) {
        QVERIFY(records.at(i).startsWith(kBom));
        const QByteArray record = records.at(i).mid(3);
        // The stamp is 19 characters long: ten for the date, one blank, eight for the time. What
        // follows is a blank and the message.
        QVERIFY(QDateTime::fromString(QString::fromUtf8(record.left(19)), QStringLiteral("yyyy/MM/dd hh:mm:ss")).isValid());
        QCOMPARE(record.mid(19), QByteArray(" ") + messages.at(i));
    }

    // A log folder that cannot be made loses the record, and says so in the debug log.
    QVERIFY(QDir().mkpath(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)));
    QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_LOG)).removeRecursively();
    // A plain file takes the place of the log folder, so the folder cannot be made, whoever runs
    // the test.
    QFile blocker(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_LOG));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // This both silences the warning and demands it: the test fails if no warning with the lost
    // text comes.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("log record lost.*lost one")));
    // Still 0, because the result tells only that the record was taken. The loss happens later on
    // the worker.
    QCOMPARE(AppendExecutionTextLog(EXECUTION_TYPE_CONFIG_EXPORT, file, QStringLiteral("lost one")), 0);
    QTRY_VERIFY_WITH_TIMEOUT(CQvzSaveQueue::Shared().Idle(), 30000);
}

// The text log's records are appended on the save queue's worker: the window's thread
// makes no call on the log's path while a run reports, and goes on while a disk that
// stalls holds the worker. The records come in the order given, none lost, each
// stamped when it was given rather than when it was written.
void TestAgentsBatchReports::textLogAppendsLeaveTheWindowThreadFree()
{
    const QString file = QStringLiteral("cfg_export_20240506070809.txt");
    const QString path = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_LOG) + QStringLiteral("/cfg_export/") + file;
    QFile::remove(path);
    // Jobs of earlier tests have to be through before the hook is set, or it could hold one of
    // them in place of this test's first record.
    QTRY_VERIFY_WITH_TIMEOUT(CQvzSaveQueue::Shared().Idle(), 30000);
    // Armed before the hook is set, so the first record given below cannot slip past it.
    HeldAppend::armed = true;
    CQvzSaveQueue::SetSaveHook(&HeldAppend::Hook);
    CThreadSyscalls trace;
    THREAD_SYSCALLS_START(trace, CThreadSyscalls::CurrentThread());
    // Whole seconds, since a record's stamp is no finer; a fraction here would put a record of the
    // same second before the start.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    // Enough records to show that the calls return while the queue grows behind the held one.
    constexpr int kRecords = 300;
    for (int i = 0; i < kRecords; ++i)
        QCOMPARE(AppendExecutionTextLog(EXECUTION_TYPE_CONFIG_EXPORT, file, QStringLiteral("record %1").arg(i)), 0);
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    // Kept and checked only further down. A failed check here would leave the test with the worker
    // held and the hook still set.
    const bool held = HeldAppend::entered.tryAcquire(1, 30000);
    // The clock passes the last record's second while the first is held: a record
    // stamped as it is written would show it.
    QTRY_VERIFY_WITH_TIMEOUT(QDateTime::currentSecsSinceEpoch() > after, 30000);
    HeldAppend::go.release();
    // If the hook was never reached it would still be armed, and would hold a record of the export
    // folder that comes later.
    HeldAppend::armed = false;
    QTRY_VERIFY_WITH_TIMEOUT(CQvzSaveQueue::Shared().Idle(), 60000);
    // Only calls that name the export log's folder count here; the thread's other calls are none
    // of this test's concern.
    const QStringList calls = trace.Stop().filter(QStringLiteral("cfg_export"));
    // Removed once the queue is idle and before the first check that can end the test.
    CQvzSaveQueue::SetSaveHook(nullptr);
    QVERIFY2(calls.isEmpty(), qPrintable(QStringLiteral("the window's thread called: ") + calls.join(QLatin1Char('\n'))));
    // Without this the test could pass with no stall at all.
    QVERIFY(held);

    const QList<QByteArray> records = ReadAll(path).split('\n');
    QCOMPARE(records.size(), kRecords + 1); // and the empty rest after the last line end
    for (int i = 0; i < kRecords; ++i) {
        QVERIFY(records.at(i).startsWith(kBom));
        const QByteArray record = records.at(i).mid(kBom.size());
        // Record i has to carry the number i, which shows a lost, doubled or swapped record at its
        // place.
        QCOMPARE(record.mid(19), QByteArray(" record ") + QByteArray::number(i));
        const qint64 stamp = QDateTime::fromString(QString::fromUtf8(record.left(19)), QStringLiteral("yyyy/MM/dd hh:mm:ss"))
                                 .toSecsSinceEpoch();
        QVERIFY2(stamp >= before && stamp <= after, record.constData());
    }
}

// Types 0 to 2 ask about firmware, import and export; 3 to 5 are the notices in the same order, so
// a notice is its question plus 3: the import is 1 and 4. The unknown rows show that the layout
// follows the side of 3 a value lies on, while texts exist only for the six known types.
void TestAgentsBatchReports::cancelOpensAs_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("detail");
    QTest::addColumn<bool>("question");
    QTest::newRow("0 firmware question") << 0 << QStringLiteral("ファームウェア更新")
                                         << QStringLiteral("ファームウェア更新を中断しますか？") << true;
    QTest::newRow("1 import question") << 1 << QStringLiteral("CONFIGのインポート")
                                       << QStringLiteral("CONFIGのインポートを中断しますか？") << true;
    QTest::newRow("2 export question") << 2 << QStringLiteral("CONFIGのエクスポート")
                                       << QStringLiteral("CONFIGのエクスポートを中断しますか？") << true;
    QTest::newRow("3 firmware notice") << 3 << QStringLiteral("ファームウェア更新")
                                       << QStringLiteral("ファームウェア更新を中断しました。") << false;
    QTest::newRow("4 import notice") << 4 << QStringLiteral("CONFIGのインポート")
                                     << QStringLiteral("CONFIGのインポートを中断しました。") << false;
    QTest::newRow("5 export notice") << 5 << QStringLiteral("CONFIGのエクスポート")
                                     << QStringLiteral("CONFIGのエクスポートを中断しました。") << false;
    QTest::newRow("6 unknown: notice layout, no texts") << 6 << QString() << QString() << false;
    QTest::newRow("-1 unknown: question layout, no texts") << -1 << QString() << QString() << true;
}

void TestAgentsBatchReports::cancelOpensAs()
{
    QFETCH(int, type);
    QFETCH(QString, title);
    QFETCH(QString, detail);
    QFETCH(bool, question);
    CancelMsgDialog dialog(type, nullptr);
    // A child counts as visible only when its window is shown, so the button checks below need
    // this.
    dialog.show();
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_title"))->text(), title);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_detail"))->text(), detail);
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonYes"))->isVisible(), question);
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonNo"))->isVisible(), question);
    QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonOK"))->isVisible(), !question);
}

void TestAgentsBatchReports::firmwareNoResumes()
{
    CFirmwareRunStandIn run;
    // Made on the heap so that it can be deleted while the run goes on living, which the last step
    // needs.
    auto *dialog = new CancelMsgDialog(0, &run);
    // The run is paused by the constructor, before the question is even shown, so it stands still
    // while the user thinks.
    QCOMPARE(run.calls, QStringList{QStringLiteral("pause")});
    QSignalSpy rejected(dialog, &QDialog::rejected);
    dialog->show();
    QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("pushButtonNo")), Qt::LeftButton);
    QCOMPARE(rejected.size(), 1);
    QCOMPARE(run.calls, (QStringList{QStringLiteral("pause"), QStringLiteral("resume")}));
    delete dialog;
    // The connections went with the dialog.
    emit run.Signal_AbortComplete();
}

// Follows the dialog through its three states: the question, the abort in progress with no button
// to press, and the notice whose OK closes it.
void TestAgentsBatchReports::firmwareYesResumesThenAbortsAndWaits()
{
    CFirmwareRunStandIn run;
    CancelMsgDialog dialog(0, &run);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    auto *ok = dialog.findChild<QPushButton *>(QStringLiteral("pushButtonOK"));
    auto *detail = dialog.findChild<QLabel *>(QStringLiteral("label_detail"));
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonYes")), Qt::LeftButton);
    // Yes first takes back the pause made at opening and then aborts; the order is part of what is
    // checked.
    QCOMPARE(run.calls, (QStringList{QStringLiteral("pause"), QStringLiteral("resume"), QStringLiteral("abort")}));
    QCOMPARE(detail->text(), QStringLiteral("ファームウェア更新の中断処理中です。"));
    QVERIFY(!ok->isVisible());
    QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("pushButtonYes"))->isVisible());
    QTest::qWait(QvzTiming::Ms(QvzTiming::BatchCancelPoll) * 3);
    QCOMPARE(accepted.size(), 0); // the firmware abort does not poll: it waits for its run dialog

    emit run.Signal_AbortComplete();
    // The completion signal changes the text and brings up OK, but does not close the dialog;
    // accepted comes only with the click.
    QCOMPARE(detail->text(), QStringLiteral("ファームウェア更新を中断しました。"));
    QVERIFY(ok->isVisible());
    QTest::mouseClick(ok, Qt::LeftButton);
    QCOMPARE(accepted.size(), 1);
}

// Here the signal arrives in the middle of the click. The dialog has to be connected and to have
// set its in-progress text before it calls abort; set afterwards, that text would overwrite the
// final one and the user would wait for a signal that has already been sent.
void TestAgentsBatchReports::firmwareAbortAfterWorkerEndedShowsOkAtOnce()
{
    CFirmwareRunStandIn run;
    run.workerEnded = true;
    CancelMsgDialog dialog(0, &run);
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonYes")), Qt::LeftButton);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_detail"))->text(),
             QStringLiteral("ファームウェア更新を中断しました。"));
    QVERIFY(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonOK"))->isVisible());
}

void TestAgentsBatchReports::configYesWaitsForWorker()
{
    CAgentBatchState state;
    // Set before the click, as the dialog polls this state to learn when the worker has ended.
    state.SetSlavesOperateRunning(true);
    CancelMsgDialog dialog(1, nullptr, &state);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QSignalSpy abort(&dialog, &CancelMsgDialog::Abort);
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonYes")), Qt::LeftButton);
    // A CONFIG run is told by the dialog's own signal, not by slots found by name, so no parent is
    // needed here.
    QCOMPARE(abort.size(), 1);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("label_detail"))->text(),
             QStringLiteral("CONFIGのインポートの中断処理中です。"));
    // Several polls pass while the worker still runs.
    QTest::qWait(QvzTiming::Ms(QvzTiming::BatchCancelPoll) * 4);
    QCOMPARE(accepted.size(), 0);
    QVERIFY(dialog.isVisible());
    // The next poll sees the worker gone and accepts the dialog by itself. There is no OK to
    // press, unlike in the firmware case.
    state.SetSlavesOperateRunning(false);
    QTRY_COMPARE_WITH_TIMEOUT(accepted.size(), 1, 30000);
}

void TestAgentsBatchReports::configYesWithIdleWorkerClosesOnFirstPoll()
{
    CAgentBatchState state;
    // The state is left as made, with no worker running, so the first poll already finds nothing
    // to wait for.
    CancelMsgDialog dialog(2, nullptr, &state);
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("pushButtonYes")), Qt::LeftButton);
    // Also guards the wait below, which sees only signals sent after it begins and would run to
    // its time limit if the dialog had closed during the click.
    QCOMPARE(accepted.size(), 0); // not before the first poll
    QVERIFY(accepted.wait(30000));
    QCOMPARE(accepted.size(), 1);
}

void TestAgentsBatchReports::escapeNeverCloses_data()
{
    QTest::addColumn<int>("type");
    for (int type = 0; type <= 5; ++type)
        QTest::newRow(qPrintable(QStringLiteral("type %1").arg(type))) << type;
}

// A plain QDialog rejects itself on Escape and may press a default button on Return. Either would
// close the question without a clear answer and could leave a firmware run paused.
void TestAgentsBatchReports::escapeNeverCloses()
{
    QFETCH(int, type);
    CancelMsgDialog dialog(type, nullptr);
    // Sent for accepting and rejecting alike, so one spy covers both ways of closing.
    QSignalSpy finished(&dialog, &QDialog::finished);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Return);
    QCOMPARE(finished.size(), 0);
    QVERIFY(dialog.isVisible());
}

void TestAgentsBatchReports::cancelScreenshots()
{
    // 1 is the import's question and 5 the export's notice, one picture for each of the two
    // layouts.
    const QList<QPair<int, QString>> shots = {{1, QStringLiteral("question")}, {5, QStringLiteral("aborted")}};
    for (const auto &shot : shots) {
        CancelMsgDialog dialog(shot.first, nullptr);
        // Has to come before show(), since changing the flags of a visible window hides it.
        dialog.setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
        dialog.show();
        // The picture is taken only when the window is really on screen, with its layout done.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QVERIFY(dialog.grab().save(Artefacts() + QStringLiteral("/cancel_msg_dialog_%1.png").arg(shot.second)));
    }
    CAgentBatchState state;
    // With a worker that seems to run, the polls do not close the dialog, so it stays in its
    // in-progress state for the picture.
    state.SetSlavesOperateRunning(true);
    CancelMsgDialog aborting(2, nullptr, &state);
    aborting.show();
    QTest::mouseClick(aborting.findChild<QPushButton *>(QStringLiteral("pushButtonYes")), Qt::LeftButton);
    QVERIFY(aborting.grab().save(Artefacts() + QStringLiteral("/cancel_msg_dialog_aborting.png")));
}

// Makes the application object that the widgets need and runs the slots. The include after it is
// needed because the two classes with Q_OBJECT are defined in a .cpp, so their generated code has
// to be compiled here.
QTEST_MAIN(TestAgentsBatchReports)
#include "tst_agents_batch_reports.moc"
