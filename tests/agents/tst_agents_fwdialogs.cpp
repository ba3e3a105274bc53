// The batch firmware update's dialogs offscreen against the fake facade: the file
// selection (rows by model, the header check of each chosen file, the run list and
// the question for an unreadable file) and the run dialog (rows in route order, the
// statuses through to the summary, notices, text log and automatic report, the
// progress the transfer reports, the cancel question with No and Yes, an abort after
// the worker ended, a close refused while it runs, and going while its worker waits
// on it). Screenshots of both are saved as artefacts.

#include "BatchFwHarness.h"

#include "agents/CancelMsgDialog.h"
#include "agents/FwSelFileDialog.h"
#include "agents/SlavesFwupDialog.h"
#include "common/QvzSaveQueue.h"
#include "common/CStringResorceCommon.h"
#include "common/QvzFolders.h"
#include "common/QvzProduct.h"
#include "common/QvzTiming.h"
#include "resources/MeshlookResources.h"
#include "support/EnglishTexts.h"
#include "support/FakeNetworkController.h"
#include "support/OwnTestHome.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <thread>

#include <sys/stat.h>

namespace {

// The revision AddAgents gives both the host's list and the facade's device, so a run finds its
// agents out of date unless a test changes one of the two.
const QString kOld = QStringLiteral("Rev.1.00.00");
// The reading of the image m_image holds: FwTestBinaryRevision(1, 2, 3, 0) comes out as 1, then 02
// and 03 in two digits, and a build of 0 adds no suffix. Change it together with the image in
// initTestCase.
const QString kNew = QStringLiteral("Rev.1.02.03");
const QByteArray kBom("\xEF\xBB\xBF");

QString Artefacts()
{
    // mkpath also succeeds when the folder is already there, so a screenshot can be saved without
    // asking first.
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR) + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    return folder;
}

QString CellText(QTableWidget *table, int row, int column)
{
    // A cell without an item gives a null pointer; it reads as empty text here, so a comparison
    // fails instead of the test crashing.
    QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads like an empty one. Where two files are compared, the
    // expected one is therefore checked for being non-empty first, or two missing files would pass
    // as equal.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The bytes this process has read through read() and its kind so far (from /proc):
// a count of what was read, whatever the machine's speed; -1 when not known.
qint64 BytesReadSoFar()
{
    // The counter covers the whole process, its other threads and this very read included, so a
    // difference between two calls is an upper bound for what one step read.
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n')) {
        // From "rchar: 12345" the first six characters go, trimmed() drops the space and the line
        // end, and 12345 is left.
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    }
    return -1;
}

// The only file of a folder (empty when there is not exactly one).
QString OnlyFile(const QString &folder)
{
    // A folder that does not exist lists nothing, so it gives the empty string just as two files
    // do.
    const QStringList files = QDir(folder).entryList(QDir::Files);
    return files.size() == 1 ? folder + QLatin1Char('/') + files.first() : QString();
}

} // namespace

// The tests run in the GUI thread, while a run dialog calls the facade from its worker. The
// facade's on-call hook runs inside those calls, which lets a test stop a transfer midway and look
// at the dialog meanwhile. The facade lives through the whole test case, the host is made anew for
// each test.
class TestAgentsFwDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // ---- The file selection ----
    void rowsByModel();
    void chosenFile_data();
    void chosenFile();
    void executeRunsTheMarkedAgents();
    void unreadableFileAsksFirst();
    void refusedFileAfterAGoodOne_data();
    void refusedFileAfterAGoodOne();
    void checkReadsOnlyTheHeader_data();
    void checkReadsOnlyTheHeader();
    void selectionKeysAndScreenshot();

    // ---- The run dialog ----
    void runToTheEnd();
    void emptyRunEndsAtOnce();
    void headersWholeInEnglish();
    void transferProgressFromAnotherThread();
    void cancelNoResumes();
    void cancelYesMarksTheRightRows();
    void abortAfterTheWorkerEndedDoesNotHang();
    void closeAndKeysRefusedWhileRunning();
    void goingWhileTheWorkerWaitsOnIt();
    void failureNoticeScreenshot();
    void englishScreenshots();

private:
    // Agents 1..n on the list (routes "PC-n"; agent 2 behind agent 1), each on kOld.
    void AddAgents(int n, const QString &model = QStringLiteral("JXQ4700-8G"));
    // The file revision is passed on as text and not read from the image, so a test can pair the
    // one image with another revision.
    QList<_SlavesOperate> Operations(int n, const QString &fileRevision = kNew);
    // Transfers wait for a permit: Let(n) gives n, Release() lets every one through.
    void HoldTransfers();
    // Adds to what is there, so permits not yet taken stay valid.
    void Let(int n) { m_permits.fetch_add(n); }
    // Sets a count far above the transfers of a test instead of adding to it, so calling it twice
    // does no harm.
    void Release() { m_permits.store(1 << 20); }
    // Lets every held transfer through when a test leaves early: a run dialog going
    // waits for the transfer under way.
    struct CReleaseOnExit {
        TestAgentsFwDialogs *test;
        // Has to be declared after a run dialog on the stack: locals go in reverse order, so the
        // permits come before the dialog's destructor waits for its worker.
        ~CReleaseOnExit() { test->Release(); }
    };
    // These helpers find the widgets by object name, so the names in the dialogs' forms are part
    // of what the tests rely on.
    QTableWidget *Table(QWidget *dialog) { return dialog->findChild<QTableWidget *>(QStringLiteral("tableWidget_SlaveInfo")); }
    QString Doing(QWidget *dialog) { return dialog->findChild<QLabel *>(QStringLiteral("label_doing"))->text(); }
    int Bar(QWidget *dialog) { return dialog->findChild<QProgressBar *>(QStringLiteral("progressBar"))->value(); }
    QPushButton *Button(QWidget *dialog, const char *name)
    {
        return dialog->findChild<QPushButton *>(QString::fromLatin1(name));
    }
    CancelMsgDialog *WaitCancelDialog(SlavesFwupDialog &run);
    QString WriteFile(const QString &name, const QByteArray &bytes);

    QTemporaryDir m_dir;
    QString m_image;
    // Declared before m_host, which keeps a pointer to it, and so destroyed after it.
    FakeNetworkController m_facade;
    std::unique_ptr<CFakeBatchFwHost> m_host;
    // Registered by address as the program's user dialogs. init() assigns a new value into the
    // same object, so the address stays good.
    CBatchFwDialogs m_dialogs;
    // Atomic because a worker takes permits while the GUI thread, or a helper thread, gives them.
    std::atomic<int> m_permits{1 << 20};
};

void TestAgentsFwDialogs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Comes before the first init(), which deletes the whole data folder: by then that folder has
    // to be the test home's.
    OwnTestHome::Enter();
    QVZCMN_RegisterCatalogueTypes();
    InitMeshlookResources();
    // The one-second confirmation rounds become 50 ms; the limit 15 s.
    QvzTiming::SetScalePercent(5);
    // The image names a JXQ4710-8G although AddAgents makes JXQ4700-8G agents by default. The run
    // dialog gets its revision with the operation, so the model in the header plays no part in the
    // run tests.
    m_image = WriteFile(QStringLiteral("fw.bin"), FwTestImage(MODELNAME_JXQ4710_8G, FwTestBinaryRevision(1, 2, 3, 0)));
}

// Puts the shared facade back to a neutral state first. A hook left from an earlier test could
// hold references to that test's locals, so it goes before anything new can call it.
void TestAgentsFwDialogs::init()
{
    m_facade.ClearFailures();
    m_facade.clearCalls();
    m_facade.SetOnCall(nullptr);
    Release();
    m_host = std::make_unique<CFakeBatchFwHost>();
    m_host->facade = &m_facade;
    m_dialogs = CBatchFwDialogs();
    SetQvzUserDialogs(&m_dialogs);
    // Results of an earlier test must not stay behind: runToTheEnd takes the single file in the
    // result folder for its own report, and executeRunsTheMarkedAgents completes a run before it.
    QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)).removeRecursively();
}

void TestAgentsFwDialogs::cleanup()
{
    // Runs after a failed test as well, when the permits may still stand at zero.
    Release();
    m_facade.SetOnCall(nullptr);
    SetQvzUserDialogs(nullptr);
    QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)).removeRecursively();
}

// Replaces an earlier file of the same name and gives an empty path when the file could not be
// opened or was written short. The QFile closes as the function returns, so the caller finds the
// bytes in place.
QString TestAgentsFwDialogs::WriteFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

void TestAgentsFwDialogs::AddAgents(int n, const QString &model)
{
    for (int i = 1; i <= n; ++i) {
        // With n = 3 the routes are PC-1, PC-1-2 and PC-3. In descending order that makes PC-3,
        // PC-1-2, PC-1, so the tables show the agents as 3, 2, 1.
        const QByteArray mac = FwTestMac(i);
        m_host->Add(mac, i == 2 ? QStringLiteral("PC-1-2") : QStringLiteral("PC-%1").arg(i), model,
                    QStringLiteral("sw-%1").arg(i));
        m_host->revisions.insert(mac, kOld);
        FakeNetworkController::Device device;
        device.revision = kOld.toUtf8();
        // The host's entry is what the list knows of the agent, the device is what the facade
        // answers with. Tests change them separately: the host's to have an agent skipped, the
        // device's to have an update confirmed.
        m_facade.SetDevice(mac, device);
    }
}

QList<_SlavesOperate> TestAgentsFwDialogs::Operations(int n, const QString &fileRevision)
{
    QList<_SlavesOperate> operations;
    for (int i = 1; i <= n; ++i)
        operations.append({FwTestMac(i), m_image, fileRevision});
    return operations;
}

// Blocks the worker inside the facade's ExecuteFwUpdate until a permit is there. The facade counts
// the call before it runs the hook, so a test can wait for a count of 1 and know that the first
// transfer is under way and held.
void TestAgentsFwDialogs::HoldTransfers()
{
    m_permits.store(0);
    m_facade.SetOnCall([this](const QString &call) {
        // Other calls pass at once, so a held run stands still at its transfers alone.
        if (call != QLatin1String("ExecuteFwUpdate"))
            return;
        // Gives up after 120000 waits of at least 1 ms, two minutes or more, and lets the transfer
        // go on: a missing permit then ends in a failed check and not in a hang.
        for (int i = 0; i < 120000; ++i) {
            int permits = m_permits.load();
            // The exchange takes one permit and succeeds only if the count is still the one just
            // read, so two callers cannot take the same permit. The weak form may also fail
            // without cause; the next round then loads the count again.
            if (permits > 0 && m_permits.compare_exchange_weak(permits, permits - 1))
                return;
            QThread::msleep(1);
        }
    });
}

// Gives null both when no question was opened and when its window did not show in time, so one
// QVERIFY in the caller covers both.
CancelMsgDialog *TestAgentsFwDialogs::WaitCancelDialog(SlavesFwupDialog &run)
{
    // The question must be open when click() returns, and it must not run an event loop of its
    // own: the tests go on to press its buttons after this.
    Button(&run, "pushButtonCancel")->click();
    CancelMsgDialog *cancel = run.CurrentCancelDialog();
    return (cancel && QTest::qWaitForWindowExposed(cancel)) ? cancel : nullptr;
}

// ---- The file selection ----

void TestAgentsFwDialogs::rowsByModel()
{
    AddAgents(3);
    // Index 1 is agent 2, so agents 1 and 3 stay with the first model.
    m_host->agents[1].modelName = QStringLiteral("JXQ4710-8G");
    // The checked MACs in the caller's order, one twice, one no longer listed.
    const QList<QByteArray> macs{FwTestMac(3), FwTestMac(2), FwTestMac(1), FwTestMac(9), FwTestMac(3)};
    FwSelFileDialog dialog(macs, *m_host, nullptr);
    // Of the five MACs, 3, 1 and 3 again fall to JXQ4700-8G and 2 to JXQ4710-8G, while 9 has no
    // agent and counts nowhere. The rows stand in the order in which their models first turn up.
    const QList<_FwFileSelInfo> rows = dialog.Rows();
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0).modelName, QStringLiteral("JXQ4700-8G"));
    QCOMPARE(rows.at(0).count, 3); // agent 3 counts once for each time it is checked
    QCOMPARE(rows.at(1).modelName, QStringLiteral("JXQ4710-8G"));
    QCOMPARE(rows.at(1).count, 1);
    QTableWidget *table = Table(&dialog);
    QCOMPARE(table->rowCount(), 2);
    // Column 3 shows the revision read from the chosen file, and a dash as long as no file is
    // entered.
    QCOMPARE(CellText(table, 0, 3), QStringLiteral("-"));
    QVERIFY(!Button(&dialog, "pushButtonExecute")->isEnabled());
    // The comparison of revisions is on when the dialog opens; the click below switches it off.
    QVERIFY(dialog.CompareFlag());
    dialog.findChild<QCheckBox *>(QStringLiteral("checkBoxFwUpCompare"))->click();
    QVERIFY(!dialog.CompareFlag());
}

void TestAgentsFwDialogs::chosenFile_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("file"); // empty: a path that cannot be opened
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("revision"); // "bad": the bad-file text; "-": unchanged
    // The fourth number is the build: 4 adds "(build 4)", where the 0 in m_image adds nothing.
    QTest::newRow("JXQ4710 file") << "JXQ4710-8G" << FwTestImage(MODELNAME_JXQ4710_8G, FwTestBinaryRevision(1, 2, 3, 4))
                                  << false << "Rev.1.02.03 (build 4)";
    // The header holds 3, 7, 0, yet the row shows 01 as the last part: for this model the revision
    // shown is not the plain header value.
    QTest::newRow("JXQ4610-8G patch rule") << "JXQ4610-8G" << FwTestImage(MODELNAME_JXQ4610_8G, FwTestBinaryRevision(3, 7, 0, 0))
                                           << false << "Rev.3.07.01";
    // The same image as in the row above, sound in itself: it counts as a bad file because the
    // agent is of another model.
    QTest::newRow("another model's file") << "JXQ4710-8G" << FwTestImage(MODELNAME_JXQ4610_8G, FwTestBinaryRevision(3, 7, 0, 0))
                                          << false << "bad";
    QTest::newRow("file that cannot be opened") << "JXQ4710-8G" << QByteArray() << false << "-";
    // The byte is there only because an empty array would select the path that does not exist; the
    // cancelled dialog returns no path at all.
    QTest::newRow("file dialog cancelled") << "JXQ4710-8G" << QByteArray("x") << true << "-";
}

void TestAgentsFwDialogs::chosenFile()
{
    QFETCH(QString, model);
    QFETCH(QByteArray, file);
    QFETCH(bool, cancelled);
    QFETCH(QString, revision);
    AddAgents(1, model);
    FwSelFileDialog dialog({FwTestMac(1)}, *m_host, nullptr);
    const QString path = file.isEmpty() ? m_dir.filePath(QStringLiteral("nothing-here.bin"))
                                        : WriteFile(QStringLiteral("chosen.bin"), file);
    // An empty answer is what a cancelled file dialog returns.
    m_dialogs.fileAnswers.append(cancelled ? QString() : path);
    QPushButton *browse = dialog.findChild<QPushButton *>(QStringLiteral("FwFileSelBtn"));
    QVERIFY(browse);
    QCOMPARE(browse->accessibleName(), model);
    QVERIFY(FwChooseFor(&dialog, model));
    QCOMPARE(m_dialogs.fileAsks.size(), 1);
    const _FwFileSelInfo row = dialog.Rows().first();
    // The dash stands for both ways of entering nothing, the cancelled dialog and the file that
    // cannot be opened. In both the row keeps its empty path and Execute stays off.
    const bool taken = revision != QLatin1String("-");
    QCOMPARE(row.filePath, taken ? path : QString());
    QCOMPARE(row.revisionText, revision == QLatin1String("bad") ? QvzFwBadFileText() : revision);
    QCOMPARE(CellText(Table(&dialog), 0, 3), row.revisionText);
    // A bad file is entered like a good one: Execute is offered, and asks.
    QCOMPARE(Button(&dialog, "pushButtonExecute")->isEnabled(), taken);
    // The next file dialog starts at the last file returned, whatever became of it.
    m_dialogs.fileAnswers.append(QString());
    QVERIFY(FwChooseFor(&dialog, model));
    // For the file that cannot be opened the row took nothing, yet the second dialog starts at its
    // path. Only after a cancelled first dialog does it start at the documents folder.
    QCOMPARE(m_dialogs.fileAsks.last(), QStringLiteral("open:") + (cancelled ? QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DOCUMENTS) : path));
    // The second dialog is cancelled in each data row, which must leave the earlier entry as it
    // was.
    QCOMPARE(dialog.Rows().first().revisionText, row.revisionText);
}

void TestAgentsFwDialogs::executeRunsTheMarkedAgents()
{
    AddAgents(3);
    m_host->agents[1].modelName = QStringLiteral("JXQ4710-8G");
    const QString jxq4700 = WriteFile(QStringLiteral("jxq4700.bin"),
                                      FwTestImage(MODELNAME_JXQ4700_8G, FwTestBinaryRevision(1, 2, 3, 0), 70000));
    const QString other = WriteFile(QStringLiteral("other.bin"), FwTestImage(MODELNAME_JXQ4710_8G, FwTestBinaryRevision(2, 0, 0, 0)));
    // Agent 2 already runs the file's revision.
    m_host->revisions.insert(FwTestMac(2), QStringLiteral("Rev.2.00.00"));
    FwSelFileDialog dialog({FwTestMac(1), FwTestMac(9), FwTestMac(2), FwTestMac(3)}, *m_host, nullptr);
    const QList<QPushButton *> browse = dialog.findChildren<QPushButton *>(QStringLiteral("FwFileSelBtn"));
    QCOMPARE(browse.size(), 2);
    m_dialogs.fileAnswers << jxq4700 << other;
    // Takes the answers in row order. Agent 1 comes first among the MACs, so the JXQ4700-8G row is
    // the first and gets jxq4700.bin.
    QVERIFY(FwChooseEveryRow(&dialog));
    QVERIFY(Button(&dialog, "pushButtonExecute")->isEnabled());
    // Forwarded progress: a count while no run dialog is open goes nowhere.
    dialog.SetMaxReplyCount(4);
    dialog.SetReplyCount(2, FwTestMac(1));

    bool ran = false;
    // Stands in for the modal exec() of the run dialog: the code behind Execute gets this return
    // value as the dialog's result.
    m_dialogs.onExec = [&](QDialog *opened) -> int {
        auto *run = qobject_cast<SlavesFwupDialog *>(opened);
        ran = run != nullptr;
        if (!run)
            return QDialog::Rejected;
        // The check macros leave the function with a plain return, which a function returning int
        // does not allow. Inside this void lambda a failed check ends only the checks, and the OK
        // click below still closes the run.
        [&] {
            QCOMPARE(m_host->registered, run);
            QCOMPARE(run->parentWidget(), &dialog);
            // Neither the close button nor the help button may be among the flags, so the mask has
            // to come out empty.
            QCOMPARE(run->windowFlags() & (Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint),
                     Qt::WindowFlags());
            QTRY_VERIFY_WITH_TIMEOUT(run->IsRunEnded(), 60000);
            // The run's end is reported while the worker thread may still be finishing, so the two
            // states are awaited one after the other.
            QTRY_VERIFY_WITH_TIMEOUT(!run->IsWorkerRunning(), 60000);
        }();
        Button(run, "pushButtonOK")->click();
        return QDialog::Accepted;
    };
    dialog.show();
    // Returns only after onExec has returned, so the flags and the dialog's state can be checked
    // straight away.
    Button(&dialog, "pushButtonExecute")->click();
    QVERIFY(ran);
    // The host must let go of the run dialog when it closes, or it would pass progress on to an
    // object that is gone.
    QVERIFY(!m_host->registered);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // One entry per checked agent still listed, each with its model's file and revision.
    const QList<_SlavesOperate> list = dialog.RunList();
    // Four MACs were given and 9 is not on the list. The list keeps the caller's order 1, 2, 3;
    // the order by route comes in with the run dialog.
    QCOMPARE(list.size(), 3);
    QCOMPARE(list.at(0).macAddress, FwTestMac(1));
    QCOMPARE(list.at(1).macAddress, FwTestMac(2));
    QCOMPARE(list.at(1).filePath, other);
    QCOMPARE(list.at(1).fileRevision, QStringLiteral("Rev.2.00.00"));
    QCOMPARE(list.at(2).macAddress, FwTestMac(3));
    QCOMPARE(list.at(2).filePath, jxq4700);
    QCOMPARE(list.at(2).fileRevision, kNew);
    QCOMPARE(list.at(0).filePath, jxq4700);
    QVERIFY(m_dialogs.boxes.isEmpty());
    // Agent 2 was skipped; 1 and 3 transferred.
    QCOMPARE(m_facade.macsOf(QStringLiteral("ExecuteFwUpdate")), (QList<QByteArray>{FwTestMac(3), FwTestMac(1)}));
}

void TestAgentsFwDialogs::unreadableFileAsksFirst()
{
    AddAgents(1);
    FwSelFileDialog dialog({FwTestMac(1)}, *m_host, nullptr);
    // Can be opened but has no header a revision could be read from, so the row takes it with the
    // bad-file text.
    m_dialogs.fileAnswers << WriteFile(QStringLiteral("junk.bin"), QByteArray(600, 'j'));
    QVERIFY(FwChooseFor(&dialog, dialog.Rows().first().modelName));
    QCOMPARE(dialog.Rows().first().revisionText, QvzFwBadFileText());
    int runs = 0;
    m_dialogs.onExec = [&](QDialog *) {
        ++runs;
        return int(QDialog::Rejected);
    };
    dialog.show();
    m_dialogs.boxAnswers << QMessageBox::No;
    Button(&dialog, "pushButtonExecute")->click();
    QCOMPARE(m_dialogs.boxes, QStringList{QStringLiteral("ファームウェア更新:リビジョンを読み取れないファイルが指定されています。\n"
                                                         "正しく更新できない可能性がありますが、更新を開始しますか？")});
    // Yes is the box's named default.
    QCOMPARE(m_dialogs.boxDefaults, QList<QMessageBox::StandardButton>{QMessageBox::Yes});
    QCOMPARE(runs, 0);
    QVERIFY(dialog.isVisible());
    // The list is already built when the question is asked, so it has its entry even after No.
    QCOMPARE(dialog.RunList().size(), 1);
    // Yes: the run starts (and its dialog, rejected at once, waits for its worker as it goes).
    m_dialogs.boxAnswers << QMessageBox::Yes;
    Button(&dialog, "pushButtonExecute")->click();
    QCOMPARE(runs, 1);
    // Still one entry: the second Execute builds the list afresh instead of adding to that of the
    // first.
    QCOMPARE(dialog.RunList().size(), 1);
    // The selection closes once a run was started, even though the run dialog came back rejected.
    QVERIFY(!dialog.isVisible());
}

void TestAgentsFwDialogs::refusedFileAfterAGoodOne_data()
{
    QTest::addColumn<QString>("kind"); // "fifo", "folder" or "huge"
    QTest::addColumn<bool>("cleared");
    QTest::addColumn<QString>("box");
    const QString notAFile = QStringLiteral(
        "ファームウェア更新:選択したものは通常のファイルではないため、ファームウェアファイルとして使用できません。");
    QTest::newRow("a FIFO: refused with a box, the row keeps its file") << "fifo" << false << notAFile;
    QTest::newRow("a folder: refused with a box, the row keeps its file") << "folder" << false << notAFile;
    QTest::newRow("over 2 GiB: refused with a box, the row cleared")
        << "huge" << true
        << "ファームウェア更新:選択したファイルはサイズが大きすぎるため、ファームウェアファイルとして使用できません。";
}

void TestAgentsFwDialogs::refusedFileAfterAGoodOne()
{
    QFETCH(QString, kind);
    QFETCH(bool, cleared);
    QFETCH(QString, box);
    AddAgents(1, QStringLiteral("JXQ4710-8G"));
    FwSelFileDialog dialog({FwTestMac(1)}, *m_host, nullptr);
    const QString good =
        WriteFile(QStringLiteral("good.bin"), FwTestImage(MODELNAME_JXQ4710_8G, FwTestBinaryRevision(1, 2, 3, 4)));
    const QString refused = m_dir.filePath(kind + QStringLiteral(".bin"));
    QFile::remove(refused);
    if (kind == QLatin1String("fifo")) {
        // A plain open for reading blocks on a FIFO that has no writer. A dialog that opened it
        // before looking at its kind would stop the GUI thread here.
        QVERIFY(::mkfifo(QFile::encodeName(refused).constData(), 0600) == 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(refused));
    } else {
        QFile huge(refused);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // Sparse, and a valid header: only its size is wrong.
        QCOMPARE(huge.write(FwTestImage(MODELNAME_JXQ4710_8G, FwTestBinaryRevision(2, 0, 0, 0))), qint64(4096));
        // 0x80000001 is 2147483649 bytes, one more than 2 GiB, so the file lies just past what a
        // signed 32-bit size can hold.
        if (!huge.resize(0x80000001LL))
            QSKIP("the file system takes no 2 GiB sparse file");
    }
    // The good file goes in first, so that the refusal has an entry to keep or to clear.
    m_dialogs.fileAnswers << good << refused;
    QVERIFY(FwChooseFor(&dialog, dialog.Rows().first().modelName));
    QCOMPARE(dialog.Rows().first().revisionText, QStringLiteral("Rev.1.02.03 (build 4)"));
    QVERIFY(m_dialogs.boxes.isEmpty());
    QVERIFY(FwChooseFor(&dialog, dialog.Rows().first().modelName));

    const _FwFileSelInfo row = dialog.Rows().first();
    QCOMPARE(row.filePath, cleared ? QString() : good);
    QCOMPARE(row.revisionText, cleared ? QStringLiteral("-") : QStringLiteral("Rev.1.02.03 (build 4)"));
    QCOMPARE(CellText(Table(&dialog), 0, 3), row.revisionText);
    // The earlier file can no longer be sent in its place.
    QCOMPARE(Button(&dialog, "pushButtonExecute")->isEnabled(), !cleared);
    // Exactly one box: the refusal is told once, and no second question follows it.
    QCOMPARE(m_dialogs.boxes, QStringList{box});
}

void TestAgentsFwDialogs::checkReadsOnlyTheHeader_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QByteArray>("head");    // the file's first bytes
    QTest::addColumn<qint64>("imageAt");     // where `image` goes; 0: none
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QString>("revision");
    // 128 MiB is 134217728 bytes, which still fits the 32-bit offset of the directory entry.
    constexpr qint64 kDeep = 128LL << 20;
    QTest::newRow("header at the start")
        << "JXQ4710-8G" << FwTestImage(MODELNAME_JXQ4710_8G, FwTestBinaryRevision(1, 2, 3, 0)) << qint64(0)
        << QByteArray() << "Rev.1.02.03";
    // The start of this file holds a directory and no image: one entry, which points to the image
    // 128 MiB further on. The check has to follow that offset to find a revision.
    QByteArray directory = FwTestBe32(1) + FwTestDirectoryEntry(1, quint32(kDeep));
    QByteArray image = FwTestFile(256);
    FwTestPut(&image, 0, QByteArray("JXQ4600-24GC"));
    // The revision is in text here: the pairs 03, 07, 05 and 00 give Rev.3.07.05, the last pair
    // adding no build. The image names JXQ4600-24GC, and the JXQ4600-24G row still accepts it.
    FwTestPut(&image, 16, QByteArray("03070500"));
    QTest::newRow("image deep in the file") << "JXQ4600-24G" << directory << kDeep << image << "Rev.3.07.05";
}

void TestAgentsFwDialogs::checkReadsOnlyTheHeader()
{
    QFETCH(QString, model);
    QFETCH(QByteArray, head);
    QFETCH(qint64, imageAt);
    QFETCH(QByteArray, image);
    QFETCH(QString, revision);
    if (BytesReadSoFar() < 0)
        QSKIP("this kernel does not count the bytes a process reads");
    // 256 MiB, sparse: the check needs its header window and the image's alone.
    const QString path = m_dir.filePath(QStringLiteral("large.bin"));
    {
        // The file lives in a block of its own, so it is written out and closed before the dialog
        // opens the path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(head), qint64(head.size()));
        if (imageAt > 0) {
            QVERIFY(file.seek(imageAt));
            QCOMPARE(file.write(image), qint64(image.size()));
        }
        // Growing a file leaves a hole that reads as zeros and takes hardly any room on disk. A
        // file system without sparse files may refuse, which says nothing about the dialog.
        if (!file.resize(256LL << 20))
            QSKIP("the file system takes no 256 MiB sparse file");
    }
    AddAgents(1, model);
    FwSelFileDialog dialog({FwTestMac(1)}, *m_host, nullptr);
    m_dialogs.fileAnswers << path;
    // Taken right before the choice, so that building the dialog and writing the file are not
    // counted.
    const qint64 before = BytesReadSoFar();
    QVERIFY(FwChooseFor(&dialog, dialog.Rows().first().modelName));
    const qint64 read = BytesReadSoFar() - before;
    QCOMPARE(dialog.Rows().first().revisionText, revision);
    QCOMPARE(dialog.Rows().first().filePath, path);
    // Two windows of 100000 bytes, and room for what else the process reads meanwhile.
    QVERIFY2(read < (4LL << 20), qPrintable(QStringLiteral("%1 bytes read").arg(read)));
}

void TestAgentsFwDialogs::selectionKeysAndScreenshot()
{
    AddAgents(3);
    m_host->agents[1].modelName = QStringLiteral("JXQ4710-8G");
    FwSelFileDialog dialog({FwTestMac(1), FwTestMac(2), FwTestMac(3)}, *m_host, nullptr);
    const QString deep = QDir(m_dir.path()).filePath(QStringLiteral("a/very/long/folder/name/for/the/firmware/files/of/this/site"));
    QDir().mkpath(deep);
    const QString good = deep + QStringLiteral("/JXQ4710_Rev.1.02.03.bin");
    QFile::copy(m_image, good);
    // The first row, JXQ4700-8G, gets the unreadable file and the second the good one.
    m_dialogs.fileAnswers << WriteFile(QStringLiteral("JXQ4700_broken.bin"), QByteArray(300, 'x')) << good;
    QVERIFY(FwChooseEveryRow(&dialog));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // A plain QDialog closes on Escape, and Return presses its default button. This dialog has to
    // ignore both keys.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Return);
    QVERIFY(dialog.isVisible());
    // The paths are shown elided at the left: the file name stays visible.
    const QList<QLineEdit *> fields = dialog.findChildren<QLineEdit *>(QStringLiteral("FwFileSelLineEdit"));
    QCOMPARE(fields.size(), 2);
    // The text is shortened to the width of the field, which is known only after the layout, hence
    // the wait.
    QTRY_VERIFY(fields.at(1)->text().endsWith(QStringLiteral("JXQ4710_Rev.1.02.03.bin")));
    QVERIFY(fields.at(1)->text().startsWith(QChar(0x2026)));
    // Only the field's text is shortened; the row keeps the full path, which is the one handed to
    // the run.
    QCOMPARE(dialog.Rows().at(1).filePath, good);
    QVERIFY(dialog.grab().save(Artefacts() + QStringLiteral("/fw_sel_file_dialog.png")));
    Button(&dialog, "pushButtonCancel")->click();
    QVERIFY(!dialog.isVisible());
}

// ---- The run dialog ----

void TestAgentsFwDialogs::runToTheEnd()
{
    AddAgents(3);
    // The comma puts the CSV report's own separator inside a field. The label also takes the place
    // of sw-1 in the table and in the log.
    m_host->agents[0].label = QStringLiteral("Rack, left");
    // Agent 1 completes, agent 2 already runs the file's revision, agent 3's transfer fails.
    m_host->revisions.insert(FwTestMac(2), kNew);
    std::atomic<int> transfers{0};
    // The facade looks at its failures after the hook has run, so what is set here decides the
    // very call that is waiting.
    m_facade.SetOnCall([&](const QString &call) {
        if (call != QLatin1String("ExecuteFwUpdate"))
            return;
        // The run goes farthest out first: agent 3 (PC-3), then agent 1; agent 2 is skipped.
        if (transfers.fetch_add(1) == 0)
            m_facade.Fail(QStringLiteral("ExecuteFwUpdate"), 0x50000002);
        else
            m_facade.ClearFailures();
        // Gives agent 1's device the new revision, which the confirmation after its transfer then
        // reads. That this already happens during agent 3's transfer does no harm, as the decision
        // to update goes by the host's revision.
        m_facade.Edit(FwTestMac(1), [](FakeNetworkController::Device &d) { d.revision = kNew.toUtf8(); });
    });

    SlavesFwupDialog run(Operations(3), *m_host, nullptr);
    QTableWidget *table = Table(&run);
    // Descending route order: PC-3, PC-1-2, PC-1.
    QCOMPARE(CellText(table, 0, 0), QStringLiteral("PC-3"));
    QCOMPARE(CellText(table, 1, 0), QStringLiteral("PC-1-2"));
    QCOMPARE(CellText(table, 2, 0), QStringLiteral("PC-1"));
    QCOMPARE(CellText(table, 2, 1), QStringLiteral("Rack, left"));
    QCOMPARE(CellText(table, 1, 1), QStringLiteral("sw-2"));
    QCOMPARE(table->item(0, 2)->data(Qt::UserRole + 10).toByteArray(), FwTestMac(3));
    // The hold is taken in the constructor, before the dialog is shown, and given back once when
    // the run ends.
    QCOMPARE(m_host->idle, QStringList{"hold"});
    run.show();
    QTRY_VERIFY_WITH_TIMEOUT(run.IsRunEnded(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!run.IsWorkerRunning(), 60000);

    QCOMPARE(CellText(table, 0, 4), QStringLiteral("失敗\n(タイムアウト)"));
    QCOMPARE(CellText(table, 1, 4), QStringLiteral("未実施"));
    QCOMPARE(CellText(table, 1, 3), QStringLiteral("Rev.1.02.03 が適用済みのため、更新は実行されませんでした。"));
    QCOMPARE(CellText(table, 2, 4), QStringLiteral("完了"));
    QCOMPARE(CellText(table, 2, 3), kNew);
    QCOMPARE(table->horizontalHeaderItem(4)->text(), QStringLiteral("実行結果"));
    // The counts add up to the three rows: one completed, one failed, one not carried out.
    QCOMPARE(Doing(&run), QStringLiteral("ファームウェアの更新が完了しました。（完了：1台、転送のみ完了：0台、失敗：1台、未実施：1台）"));
    // Failed and skipped agents fill their share of the bar too, so an ended run stands at 100.
    QCOMPARE(Bar(&run), 100);
    // Every text whole as the dialog opens: the headers within their sections, all in
    // sight, and the wrapped revision and result texts within their rows.
    for (int c = 0; c < table->columnCount(); ++c) {
        const QString header = table->horizontalHeaderItem(c)->text();
        // The 8 pixels leave room for the margins of the header section.
        QVERIFY2(table->horizontalHeader()->fontMetrics().horizontalAdvance(header) + 8 <= table->columnWidth(c),
                 qPrintable(header));
    }
    QVERIFY(table->horizontalHeader()->length() <= table->viewport()->width());
    for (int r = 0; r < table->rowCount(); ++r) {
        for (int c : {3, 4}) {
            const QString text = CellText(table, r, c);
            // The rectangle is as wide as the cell's text area and far taller than needed, so the
            // width alone decides where the text wraps, and the height that comes back is the one
            // the row must offer.
            const QRect needed =
                table->fontMetrics().boundingRect(QRect(0, 0, table->columnWidth(c) - 8, 1000), Qt::TextWordWrap, text);
            QVERIFY2(needed.height() <= table->rowHeight(r) - 4, qPrintable(text));
        }
    }
    QVERIFY(run.findChild<QLabel *>(QStringLiteral("FailedLabel_Text"))->isVisible());
    QVERIFY(!run.findChild<QLabel *>(QStringLiteral("OnlyTransferLabel_Text"))->isVisible());
    QVERIFY(Button(&run, "pushButtonOK")->isVisible());
    QVERIFY(Button(&run, "pushButtonSaveCsv")->isVisible());
    QVERIFY(!Button(&run, "pushButtonCancel")->isVisible());
    QCOMPARE(m_host->idle, (QStringList{"hold", "release"}));
    QCOMPARE(m_host->revisions.value(FwTestMac(1)), kNew);

    // The text log: one record per message, each after its own byte-order mark, once
    // the save queue's worker has written them.
    QTRY_VERIFY_WITH_TIMEOUT(CQvzSaveQueue::Shared().Idle(), 30000);
    const QString log = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_LOG) + QStringLiteral("/revup/") + run.LogFileName();
    QVERIFY(run.LogFileName().startsWith(QStringLiteral("revup_")));
    const QList<QByteArray> records = ReadAll(log).split('\n');
    QStringList messages;
    // The last record ends with a line feed as well, so the split leaves an empty piece at the
    // end.
    for (const QByteArray &record : records) {
        if (record.isEmpty())
            continue;
        QVERIFY2(record.startsWith(kBom), record.constData());
        // Cuts the three bytes of the mark and the 20 bytes that precede the message in a record.
        messages.append(QString::fromUtf8(record.mid(kBom.size() + 20)));
    }
    QCOMPARE(messages, (QStringList{
        QStringLiteral("sw-3 Rev.1.00.00の更新を開始しました。"),
        QStringLiteral("sw-3への%1 (Rev.1.02.03) の転送を開始しました。").arg(m_image),
        QStringLiteral("sw-3への%1 (Rev.1.02.03) の転送に失敗しました。（理由：タイムアウト）").arg(m_image),
        QStringLiteral("sw-2 と %1 (Rev.1.02.03) がリビジョン一致のため、更新をスキップしました。").arg(m_image),
        QStringLiteral("Rack, left Rev.1.00.00の更新を開始しました。"),
        QStringLiteral("Rack, leftへの%1 (Rev.1.02.03) の転送を開始しました。").arg(m_image),
        QStringLiteral("Rack, leftへの%1 (Rev.1.02.03) の転送が完了しました。").arg(m_image),
        QStringLiteral("Rack, leftは Rev.1.02.03 に更新されました。"),
    }));

    // The automatic report, against the checked-in bytes (times put in).
    QTRY_VERIFY_WITH_TIMEOUT(CQvzSaveQueue::Shared().Idle(), 30000);
    const QString report = OnlyFile(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_RESULT) + QStringLiteral("/revup"));
    QVERIFY(!report.isEmpty());
    QByteArray expected = ReadAll(QStringLiteral(AGENTS_TEST_DATA) + QStringLiteral("/reports/report_fwup_run.csv"));
    // A missing data file would read as empty, so this tells it apart from a wrong report.
    QVERIFY(!expected.isEmpty());
    expected.replace("@PRODUCT@", (QvzProductName() + QLatin1Char(' ') + QvzProductVersion()).toUtf8());
    // The times differ from run to run, so the expected bytes take them from the dialog's own log
    // information.
    expected.replace("@START@", run.LogInfo().startTime.toUtf8());
    expected.replace("@END@", run.LogInfo().endTime.toUtf8());
    expected.replace("@FILE@", QFileInfo(m_image).fileName().toUtf8());
    QCOMPARE(ReadAll(report), expected);

    QVERIFY(run.grab().save(Artefacts() + QStringLiteral("/slaves_fwup_dialog_ended.png")));
    Button(&run, "pushButtonOK")->click();
    QCOMPARE(run.result(), int(QDialog::Accepted));
}

void TestAgentsFwDialogs::emptyRunEndsAtOnce()
{
    AddAgents(1);
    // The only agent given is no longer on the list.
    QList<_SlavesOperate> operations{{FwTestMac(7), m_image, kNew}};
    SlavesFwupDialog run(operations, *m_host, nullptr);
    // Already true when the constructor returns: without a row there is no worker to wait for, and
    // no event has been handled yet.
    QVERIFY(run.IsRunEnded());
    QCOMPARE(Table(&run)->rowCount(), 0);
    QCOMPARE(Doing(&run), QStringLiteral("ファームウェアの更新が完了しました。（完了：0台、転送のみ完了：0台、失敗：0台、未実施：0台）"));
    // The hold is given back even though no transfer took place.
    QCOMPARE(m_host->idle, (QStringList{"hold", "release"}));
    run.show();
    QVERIFY(Button(&run, "pushButtonOK")->isVisible());
    QVERIFY(!Button(&run, "pushButtonCancel")->isVisible());
    QVERIFY(!run.IsWorkerRunning());
}

// The English headers are longer: each stays whole in its section, all in sight.
void TestAgentsFwDialogs::headersWholeInEnglish()
{
    // Installed before the dialog is made, since its texts are looked up while it is being built.
    const std::unique_ptr<QTranslator> english = EnglishTexts::Install();
    QVERIFY(english);
    AddAgents(1);
    QList<_SlavesOperate> operations{{FwTestMac(7), m_image, kNew}};
    SlavesFwupDialog run(operations, *m_host, nullptr);
    run.show();
    QVERIFY(QTest::qWaitForWindowExposed(&run));
    QTableWidget *table = Table(&run);
    for (int c = 0; c < table->columnCount(); ++c) {
        const QString header = table->horizontalHeaderItem(c)->text();
        QVERIFY2(!EnglishTexts::HasJapanese(header), qPrintable(header));
        QVERIFY2(table->horizontalHeader()->fontMetrics().horizontalAdvance(header) + 8 <= table->columnWidth(c),
                 qPrintable(header));
    }
    QVERIFY(table->horizontalHeader()->length() <= table->viewport()->width());
    QVERIFY(run.grab().save(Artefacts() + QStringLiteral("/slaves_fwup_dialog_english.png")));
    // A failed check above returns early; the translator then takes itself out as it is destroyed.
    QCoreApplication::removeTranslator(english.get());
}

void TestAgentsFwDialogs::transferProgressFromAnotherThread()
{
    AddAgents(2);
    HoldTransfers();
    // With false as the last argument the run ends with the rows at "転送完了"; under the default they
    // go on to be confirmed and reach "完了".
    SlavesFwupDialog run(Operations(2), *m_host, nullptr, false);
    CReleaseOnExit release{this};
    run.show();
    QTableWidget *table = Table(&run);
    // Agent 2 (PC-1-2) goes first.
    QTRY_COMPARE_WITH_TIMEOUT(CellText(table, 0, 4), QStringLiteral("ファイル転送中\n(0%)"), 30000);
    QCOMPARE(Doing(&run), QStringLiteral("2台中1台目を更新中です…（残り2台）"));
    // The reports come from a thread that is not the GUI's, so the dialog has to carry them over
    // to its own. The maximum goes first, as the share of a report is worked out from it.
    std::thread transfer([&run] {
        run.SetMaxReplyCount(4);
        for (int i = 1; i <= 3; ++i)
            run.SetReplyCount(i, FwTestMac(2));
    });
    // The reports may still be queued after the join, hence the waiting comparison that follows.
    transfer.join();
    // Three of four reports: three quarters of the agent's half share (25) of the bar.
    QTRY_COMPARE(CellText(table, 0, 4), QStringLiteral("ファイル転送中\n(75%)"));
    // Two agents have 50 points each, of which the transfer is 25: three quarters of 25 are 18.75,
    // rounded to 19.
    QCOMPARE(Bar(&run), 19);
    QVERIFY(run.grab().save(Artefacts() + QStringLiteral("/slaves_fwup_dialog_running.png")));
    // A failed transfer's report finishes the agent's transfer half; a report for an
    // agent without a row changes no cell (the bar still counts it).
    run.SetReplyCount(-1, FwTestMac(2));
    QTRY_COMPARE(Bar(&run), 25);
    run.SetReplyCount(1, FwTestMac(8));
    // The first agent's 25 stand, and one report of four adds 6.25: 31.25, shown as 31.
    QTRY_COMPARE(Bar(&run), 31);
    QCOMPARE(CellText(table, 0, 4), QStringLiteral("ファイル転送中\n(75%)"));
    Release();
    QTRY_VERIFY_WITH_TIMEOUT(run.IsRunEnded(), 60000);
    QCOMPARE(CellText(table, 0, 4), QStringLiteral("転送完了"));
    QCOMPARE(Bar(&run), 100);
}

void TestAgentsFwDialogs::cancelNoResumes()
{
    AddAgents(2);
    HoldTransfers();
    // Both devices have the new revision from the start, so the confirmation can succeed as soon
    // as the worker gets to it.
    for (int i = 1; i <= 2; ++i)
        m_facade.Edit(FwTestMac(i), [](FakeNetworkController::Device &d) { d.revision = kNew.toUtf8(); });
    SlavesFwupDialog run(Operations(2), *m_host, nullptr);
    CReleaseOnExit release{this};
    run.show();
    QTRY_VERIFY_WITH_TIMEOUT(m_facade.count(QStringLiteral("ExecuteFwUpdate")) == 1, 30000);
    CancelMsgDialog *cancel = WaitCancelDialog(run);
    QVERIFY(cancel);
    QVERIFY(cancel->isModal());
    QCOMPARE(cancel->findChild<QLabel *>(QStringLiteral("label_detail"))->text(),
             QStringLiteral("ファームウェア更新を中断しますか？"));
    QVERIFY(cancel->grab().save(Artefacts() + QStringLiteral("/slaves_fwup_dialog_cancel_question.png")));
    QVERIFY(run.grab().save(Artefacts() + QStringLiteral("/slaves_fwup_dialog_cancel_running.png")));
    Release();
    // The pass under way goes on: both agents are transferred, then held.
    QTRY_COMPARE_WITH_TIMEOUT(m_facade.count(QStringLiteral("ExecuteFwUpdate")), 2, 30000);
    QTRY_COMPARE(CellText(Table(&run), 1, 4), QStringLiteral("転送完了"));
    // Gives the worker time to go on wrongly: 200 ms are four of the shortened 50 ms rounds, so a
    // confirmation that was not held back would show in the count below.
    QTest::qWait(200);
    QCOMPARE(CellText(Table(&run), 0, 4), QStringLiteral("転送完了"));
    // Not one revision was asked for: the open question holds the worker between the transfers and
    // the confirmation.
    QCOMPARE(m_facade.count(QStringLiteral("GetFirmwareRevision")), 0);
    // No: the worker resumes and the run completes.
    cancel->findChild<QPushButton *>(QStringLiteral("pushButtonNo"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(run.IsRunEnded(), 60000);
    QCOMPARE(CellText(Table(&run), 0, 4), QStringLiteral("完了"));
    QCOMPARE(CellText(Table(&run), 1, 4), QStringLiteral("完了"));
    QVERIFY(!run.CheckExistAbortStatus());
}

void TestAgentsFwDialogs::cancelYesMarksTheRightRows()
{
    AddAgents(3);
    HoldTransfers();
    SlavesFwupDialog run(Operations(3), *m_host, nullptr);
    CReleaseOnExit release{this};
    run.show();
    // Rows: PC-3 (agent 3), PC-1-2 (agent 2), PC-1 (agent 1). Hold the second transfer.
    QTRY_VERIFY_WITH_TIMEOUT(m_facade.count(QStringLiteral("ExecuteFwUpdate")) == 1, 30000);
    // One permit ends agent 3's transfer and leaves agent 2's held, so the abort falls into the
    // middle of a transfer.
    Let(1);
    QTRY_VERIFY_WITH_TIMEOUT(m_facade.count(QStringLiteral("ExecuteFwUpdate")) == 2, 30000);
    CancelMsgDialog *cancel = WaitCancelDialog(run);
    QVERIFY(cancel);
    cancel->findChild<QPushButton *>(QStringLiteral("pushButtonYes"))->click();
    // Read straight after the click: the abort is only asked for here, and the held transfer still
    // has to end before the run can.
    QCOMPARE(cancel->findChild<QLabel *>(QStringLiteral("label_detail"))->text(),
             QStringLiteral("ファームウェア更新の中断処理中です。"));
    Release();
    QTRY_VERIFY_WITH_TIMEOUT(run.IsRunEnded(), 60000);
    QTRY_COMPARE(cancel->findChild<QLabel *>(QStringLiteral("label_detail"))->text(),
                 QStringLiteral("ファームウェア更新を中断しました。"));
    QVERIFY(cancel->findChild<QPushButton *>(QStringLiteral("pushButtonOK"))->isVisible());
    QTableWidget *table = Table(&run);
    QCOMPARE(CellText(table, 0, 4), QStringLiteral("転送完了")); // transferred before the abort
    QCOMPARE(CellText(table, 1, 4), QStringLiteral("転送完了")); // its image arrived after the abort
    QCOMPARE(CellText(table, 2, 4), QStringLiteral("中断"));     // never started
    QCOMPARE(m_facade.count(QStringLiteral("ExecuteFwUpdate")), 2);
    // Two transferred and one aborted make up the three agents; a transfer that has begun is
    // counted by its own outcome and not as aborted.
    QCOMPARE(Doing(&run), QStringLiteral("ファームウェアの更新が中断されました。（完了：0台、転送のみ完了：2台、失敗：0台、未実施：0台、中断：1台）"));
    QVERIFY(run.findChild<QLabel *>(QStringLiteral("OnlyTransferLabel_Text"))->isVisible());
    QVERIFY(run.CheckExistAbortStatus());
    QVERIFY(cancel->grab().save(Artefacts() + QStringLiteral("/slaves_fwup_dialog_cancel_aborted.png")));
    QVERIFY(run.grab().save(Artefacts() + QStringLiteral("/slaves_fwup_dialog_aborted.png")));
    cancel->findChild<QPushButton *>(QStringLiteral("pushButtonOK"))->click();
    QTRY_VERIFY(!cancel->isVisible());
    QCOMPARE(m_host->idle, (QStringList{"hold", "release"}));
}

void TestAgentsFwDialogs::abortAfterTheWorkerEndedDoesNotHang()
{
    AddAgents(1);
    SlavesFwupDialog run(Operations(1), *m_host, nullptr, false);
    run.show();
    QTRY_VERIFY_WITH_TIMEOUT(run.IsRunEnded(), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(!run.IsWorkerRunning(), 60000);
    // The question was open when the last report came; Yes finds no worker to wait for.
    CancelMsgDialog *cancel = WaitCancelDialog(run);
    QVERIFY(cancel);
    cancel->findChild<QPushButton *>(QStringLiteral("pushButtonYes"))->click();
    // The short limit is the point of the test: a dialog waiting for a worker that has already
    // ended would stay at the text before this one.
    QTRY_COMPARE_WITH_TIMEOUT(cancel->findChild<QLabel *>(QStringLiteral("label_detail"))->text(),
                              QStringLiteral("ファームウェア更新を中断しました。"), 5000);
    QVERIFY(cancel->findChild<QPushButton *>(QStringLiteral("pushButtonOK"))->isVisible());
    // The late abort leaves the result of the finished row alone.
    QCOMPARE(CellText(Table(&run), 0, 4), QStringLiteral("転送完了"));
}

void TestAgentsFwDialogs::closeAndKeysRefusedWhileRunning()
{
    AddAgents(1);
    HoldTransfers();
    SlavesFwupDialog run(Operations(1), *m_host, nullptr, false);
    CReleaseOnExit release{this};
    run.show();
    QVERIFY(QTest::qWaitForWindowExposed(&run));
    QTRY_VERIFY_WITH_TIMEOUT(m_facade.count(QStringLiteral("ExecuteFwUpdate")) == 1, 30000);
    // close() returns false when the dialog refuses the close event.
    QVERIFY(!run.close());
    QTest::keyClick(&run, Qt::Key_Escape);
    QTest::keyClick(&run, Qt::Key_Return);
    QVERIFY(run.isVisible());
    // The keys must not press Cancel by way of a default button either.
    QVERIFY(!run.CurrentCancelDialog());
    Release();
    QTRY_VERIFY_WITH_TIMEOUT(run.IsRunEnded(), 60000);
    QVERIFY(run.close());
}

void TestAgentsFwDialogs::goingWhileTheWorkerWaitsOnIt()
{
    AddAgents(3);
    {
        // The report that ends the first transfer waits for this dialog, which goes
        // without running its event loop again.
        HoldTransfers();
        // On the heap, so that the test picks the moment of its destruction.
        auto *run = new SlavesFwupDialog(Operations(3), *m_host, nullptr);
        CReleaseOnExit release{this};
        QTRY_VERIFY_WITH_TIMEOUT(m_facade.count(QStringLiteral("ExecuteFwUpdate")) == 1, 30000);
        Let(1);
        // A plain sleep and not qWait: the GUI thread must handle no events here, so that the
        // worker's report stays waiting for the dialog when it is deleted.
        QThread::msleep(200);
        delete run;
        // The permits are used up, but a second transfer would still be counted as it began. A
        // count of 1 shows that the worker stopped before it.
        QCOMPARE(m_facade.count(QStringLiteral("ExecuteFwUpdate")), 1);
    }
    QCOMPARE(m_host->idle, (QStringList{"hold", "release"}));
    // Going during a transfer: the transfer ends, and nothing more is started.
    m_facade.clearCalls();
    m_host->idle.clear();
    HoldTransfers();
    auto *run = new SlavesFwupDialog(Operations(3), *m_host, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(m_facade.count(QStringLiteral("ExecuteFwUpdate")) == 1, 30000);
    // The delete below blocks the GUI thread until the held transfer ends, so the permit has to
    // come from another thread. The 100 ms let the delete begin first.
    std::thread releaser([this] {
        QThread::msleep(100);
        Release();
    });
    delete run;
    releaser.join();
    QCOMPARE(m_facade.count(QStringLiteral("ExecuteFwUpdate")), 1);
    QCOMPARE(m_host->idle, (QStringList{"hold", "release"}));
}

void TestAgentsFwDialogs::failureNoticeScreenshot()
{
    AddAgents(2);
    // Set before the run and not cleared, so the transfers of both agents fail.
    m_facade.Fail(QStringLiteral("ExecuteFwUpdate"), 0x50000001);
    SlavesFwupDialog run(Operations(2), *m_host, nullptr);
    run.show();
    QTRY_VERIFY_WITH_TIMEOUT(run.IsRunEnded(), 60000);
    QVERIFY(QTest::qWaitForWindowExposed(&run));
    QCOMPARE(CellText(Table(&run), 0, 4), QStringLiteral("失敗\n(ファイル送信エラー)"));
    QVERIFY(run.findChild<QLabel *>(QStringLiteral("FailedLabel_Text"))->isVisible());
    QVERIFY(run.grab().save(Artefacts() + QStringLiteral("/slaves_fwup_dialog_failure.png")));
}

// With the English file loaded the batch firmware dialogs say everything in
// English, their tables too.
void TestAgentsFwDialogs::englishScreenshots()
{
    const std::unique_ptr<QTranslator> english = EnglishTexts::Install();
    QVERIFY(english);
    // A failed check leaves only this lambda. The test counts as failed, but goes on and still
    // takes the other screenshots.
    const auto shoot = [](QWidget *widget, const QString &name) {
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        QStringList left = EnglishTexts::JapaneseLeft(widget);
        // The cells and headers of a table are items and not widgets, so their texts are gone
        // through here as well; a place without an item is passed over.
        for (const QTableWidget *table : widget->findChildren<QTableWidget *>()) {
            for (int column = 0; column < table->columnCount(); ++column) {
                if (table->horizontalHeaderItem(column) && EnglishTexts::HasJapanese(table->horizontalHeaderItem(column)->text()))
                    left << table->horizontalHeaderItem(column)->text();
                for (int row = 0; row < table->rowCount(); ++row) {
                    if (table->item(row, column) && EnglishTexts::HasJapanese(table->item(row, column)->text()))
                        left << table->item(row, column)->text();
                }
            }
        }
        QVERIFY2(left.isEmpty(), qPrintable(name + QLatin1String(": ") + left.join(QLatin1Char('\n'))));
        QVERIFY(widget->grab().save(Artefacts() + QStringLiteral("/%1_en.png").arg(name)));
    };
    AddAgents(3);
    m_host->agents[0].label = QStringLiteral("Rack, left");
    m_host->agents[1].modelName = QStringLiteral("JXQ4710-8G");
    {
        FwSelFileDialog dialog({FwTestMac(1), FwTestMac(2), FwTestMac(3)}, *m_host, nullptr);
        const QString good = QDir(m_dir.path()).filePath(QStringLiteral("JXQ4710_Rev.1.02.03.bin"));
        QFile::copy(m_image, good);
        m_dialogs.fileAnswers << WriteFile(QStringLiteral("JXQ4700_broken.bin"), QByteArray(300, 'x')) << good;
        QVERIFY(FwChooseEveryRow(&dialog));
        shoot(&dialog, QStringLiteral("fw_sel_file_dialog"));
    }
    {
        // Agent 3's transfer fails, agent 1 completes.
        m_host->agents[1].modelName = QStringLiteral("JXQ4700-8G");
        std::atomic<int> transfers{0};
        m_facade.SetOnCall([&](const QString &call) {
            if (call != QLatin1String("ExecuteFwUpdate"))
                return;
            if (transfers.fetch_add(1) == 0)
                m_facade.Fail(QStringLiteral("ExecuteFwUpdate"), 0x50000002);
            else
                m_facade.ClearFailures();
            m_facade.Edit(FwTestMac(1), [](FakeNetworkController::Device &d) { d.revision = kNew.toUtf8(); });
        });
        SlavesFwupDialog run(Operations(3), *m_host, nullptr);
        run.show();
        QTRY_VERIFY_WITH_TIMEOUT(run.IsRunEnded(), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!run.IsWorkerRunning(), 60000);
        // The run is over, and the hook refers to the counter of this block, so it is removed
        // before the counter goes.
        m_facade.SetOnCall(nullptr);
        shoot(&run, QStringLiteral("slaves_fwup_dialog_ended"));
    }
}

QTEST_MAIN(TestAgentsFwDialogs)
#include "tst_agents_fwdialogs.moc"
