// The batch CONFIG transfer against a fake facade: its rules (run rows, progress),
// the two workers, the two run dialogs (whole runs, empty runs, many agents,
// failures, the abort question, close while running) and the two step-1 dialogs.

#include "AgentDialogsHarness.h"

#include "agents/AgentBatchState.h"
#include "agents/BatchConfigRecords.h"
#include "agents/CancelMsgDialog.h"
#include "agents/ConfigApplySelFileDialog.h"
#include "agents/ConfigSaveSelDirDialog.h"
#include "agents/ConfigTransferThreads.h"
#include "agents/IQvzBatchConfigHost.h"
#include "agents/SlavesConfigApplyDialog.h"
#include "agents/SlavesOperateDialog.h"
#include "common/QvzSaveQueue.h"
#include "common/CStringResorceCommon.h"
#include "common/QvzFolders.h"
#include "common/QvzTiming.h"
#include "common/QvzTransfer.h"
#include "support/CutWrites.h"
#include "support/EnglishTexts.h"
#include "support/FailingSave.h"
#include "support/ThreadSyscalls.h"
#include "support/FakeNetworkController.h"
#include "support/OwnTestHome.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <atomic>
#include <memory>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Pictures go below the build folder rather than into m_dir, because cleanup() deletes m_dir after
// each test. mkpath() also succeeds when the folder is already there, so this can be called for
// each picture.
QString Artefacts()
{
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR) + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    return folder;
}

// Agents are told apart by the last byte alone: Mac(3) is 02a0de000003. The cast keeps eight bits,
// so numbers must stay within 0 to 255 to give different addresses; the largest run here uses 1 to
// 120, and runRows() takes 0x7f (127) for an address no agent has.
QByteArray Mac(int last)
{
    QByteArray mac = QByteArray::fromHex("02a0de000000");
    mac[5] = static_cast<char>(last);
    return mac;
}

// The number gives both the address and the system name, so agent 2 is "sys-2". An empty label is
// a case of its own: the dialogs then show the system name, which some tests look for.
_SlavesInfo Agent(int last, const QString &route, const QString &label, const QString &model = QStringLiteral("JXQ4700-24G"))
{
    _SlavesInfo agent;
    agent.mac = Mac(last);
    agent.route = route;
    agent.label = label;
    agent.sysName = QStringLiteral("sys-%1").arg(last);
    agent.modelName = model;
    return agent;
}

// A file that cannot be opened reads as empty bytes, the same as an empty file. The callers
// compare with bytes that are not empty, so a missing file fails their check too.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces what the file held and writes the bytes as they are, with no line-end conversion. The
// file is closed on return, so a worker started afterwards finds the content complete.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Looks through all levels below the parent by object name and gives null when nothing of that
// type has the name. The tests use the result without a check, so a widget renamed in a dialog has
// to be renamed here as well.
template <typename T>
T *Child(QWidget *parent, const char *name)
{
    return parent->findChild<T *>(QLatin1String(name));
}

QString Cell(QWidget *dialog, int row, int column)
{
    QTableWidgetItem *item = Child<QTableWidget>(dialog, "tableWidget_SlaveInfo")->item(row, column);
    return item ? item->text() : QStringLiteral("<none>");
}

// Stands for the main window towards the dialogs and workers. It hands out one agent list, one
// batch state and one fake facade, and writes down what the dialogs report back, so a test can
// check the order and number of the reports. The dialogs and workers hold a reference to it, so it
// has to outlive them.
class CFakeBatchConfigHost : public IQvzBatchConfigHost
{
public:
    QList<_SlavesInfo> agents;
    CAgentBatchState state;
    FakeNetworkController facade;
    bool idle = false;
    // The whole sequence is kept, not just the last value: a run has to give exactly {true,
    // false}. A second end of the same run would add another false and fail the comparison.
    QList<bool> idleChanges;
    QStringList labelChanges; // "mac-hex|file"

    // Answers from whatever the agents field holds at the time of the call and ignores the first
    // two arguments. A test must therefore fill the list before it builds a dialog.
    void GetSlavesInfoList(QString, unsigned, QList<_SlavesInfo> *out) override { *out = agents; }
    CAgentBatchState &AgentBatchState() override { return state; }
    void SetThreadConditionChangeIdle(bool value) override
    {
        idle = value;
        idleChanges.append(value);
    }
    IQvzNetworkController *BatchFacade() override { return &facade; }
    void ChangeConfigApplyInfo(const QByteArray &mac, const QString &time, const QString &file) override
    {
        // This QVERIFY leaves only this method when it fails. The label change is then not
        // recorded, so a wrong time format also shows in the test's comparison of labelChanges.
        QVERIFY(QDateTime::fromString(time, QStringLiteral("yyyy/MM/dd hh:mm:ss")).isValid());
        labelChanges.append(QString::fromLatin1(mac.toHex()) + QLatin1Char('|') + file);
    }

    // Every agent gets a device whose configuration names it.
    void AddDevices()
    {
        // Devices are made for the agents listed at this moment, so the list has to be filled
        // first. qAsConst keeps the loop from detaching the shared list.
        for (const _SlavesInfo &agent : qAsConst(agents)) {
            FakeNetworkController::Device device;
            // For Mac(1) this is "config of 02a0de000001" followed by a line feed and the bytes 01
            // and FF: 10 + 12 + 3 = 25 bytes. FF never occurs in valid UTF-8, so an export that
            // passed the bytes through text would not compare equal.
            device.configFile = "config of " + agent.mac.toHex() + "\n\x01\xff";
            facade.SetDevice(agent.mac, device);
        }
    }
};

// Holds every transfer of one kind until released: the worker sits in its facade
// call while the test looks at the dialog.
class CTransferGate
{
public:
    // The hook keeps a pointer to this gate and stays in the facade, which lives longer. A gate is
    // therefore declared before the dialog that uses it, and the hook is replaced when the facade
    // goes on being used after the gate has gone.
    CTransferGate(FakeNetworkController &facade, const QString &call)
    {
        facade.SetOnCall([this, call](const QString &made) {
            if (made != call || !m_armed.load())
                return;
            // The arrival is told before the wait begins. The other way round, the worker would
            // block first and WaitEntered() would never learn that it is there.
            m_entered.release();
            m_open.acquire();
        });
    }
    // Has to come before the dialog is built, since the dialog starts its first worker while it is
    // being constructed and an unarmed gate lets the call pass.
    void Arm() { m_armed.store(true); }
    // Waits until a worker sits in the gate, the GUI thread's events going on.
    bool WaitEntered()
    {
        // tryAcquire() never blocks, so the window's events are handled between the polls. Each
        // success uses up one arrival: a second call waits for the next transfer, not for the one
        // already seen.
        return QTest::qWaitFor([this] { return m_entered.tryAcquire(); }, 30000);
    }
    // Lets that many transfers through while the gate stays armed, so the transfer after them is
    // held again. Permits add up: one given before a worker arrives lets that worker pass without
    // a stop.
    void Release(int calls = 1) { m_open.release(calls); }
    void Open()
    {
        // Disarming comes first so that later calls do not stop at all. The permits are for
        // workers that are already waiting or had read the flag as armed just before; 1000 is far
        // more than the transfers of any gated run here.
        m_armed.store(false);
        m_open.release(1000);
    }

private:
    // Written by the test's thread and read in the facade call on the worker's thread, hence
    // atomic.
    std::atomic<bool> m_armed{false};
    QSemaphore m_entered;
    QSemaphore m_open;
};

// One operation for each agent, in the order of the list, which is not the order of the run. Each
// agent gets a file of its own in the folder, named after its address: Mac(3) gives
// 02_a0_de_00_00_03.conf.
QList<_SlavesOperate> Operations(const QList<_SlavesInfo> &agents, const QString &folder)
{
    QList<_SlavesOperate> operations;
    for (const _SlavesInfo &agent : agents)
        operations.append({agent.mac, CreateOperateFilePath(folder, agent.mac), QString()});
    return operations;
}

// The run's text log is written on the save queue's worker: what is there once it is idle.
QStringList LogRecords(E_ExecutionType type, const QString &file)
{
    // QTRY_VERIFY contains a plain return, which does not compile in a function that returns a
    // list, so it sits in a lambda of its own. On a time-out the test is marked as failed, and the
    // function still reads what is there.
    [] { QTRY_VERIFY_WITH_TIMEOUT(CQvzSaveQueue::Shared().Idle(), 30000); }();
    const QString folder = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_LOG) + QLatin1Char('/')
            + (type == EXECUTION_TYPE_CONFIG_IMPORT ? QStringLiteral("cfg_import") : QStringLiteral("cfg_export"));
    QString text = QString::fromUtf8(ReadAll(folder + QLatin1Char('/') + file));
    // A byte-order mark left at the start of a line would count as one character, and the cut at
    // 20 below would then leave one character of the time stamp's trailing space in the record.
    text.remove(QChar(0xFEFF));
    QStringList records;
    for (const QString &line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        records.append(line.mid(20)); // without "yyyy/MM/dd hh:mm:ss "
    return records;
}

// The run's report is written on the save queue's worker: what is there once it is idle.
QStringList AutoReports(const QString &dir)
{
    // In a lambda for the same reason as in LogRecords(): the macro's return has no value.
    [] { QTRY_VERIFY_WITH_TIMEOUT(CQvzSaveQueue::Shared().Idle(), 30000); }();
    // A folder that was never made gives an empty list, so a run without a report shows as size 0
    // in the callers' comparison instead of as an error.
    return QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_RESULT) + QLatin1Char('/') + dir).entryList(QDir::Files);
}

// The times the folder was opened (listed) since the watch began.
class CFolderOpens
{
public:
    // Non-blocking, so that Count() returns once the queue is empty instead of waiting for the
    // next event. If either inotify call fails, m_watch stays below 0 and Watching() is false; a
    // test has to check that first, as a count of 0 would otherwise mean nothing.
    explicit CFolderOpens(const QString &folder) : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_watch = ::inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN);
    }
    ~CFolderOpens()
    {
        // Closing the descriptor also removes the watch that belongs to it.
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // A copy would share the descriptor, and the second destructor would close it again, by then
    // perhaps someone else's.
    CFolderOpens(const CFolderOpens &) = delete;
    CFolderOpens &operator=(const CFolderOpens &) = delete;
    bool Watching() const { return m_watch >= 0; }
    // Opens of the folder itself (not of what it holds) read so far.
    int Count()
    {
        // The bytes are read in place as inotify_event structures, so the buffer needs their
        // alignment.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            // Nothing left to read, or an error, ends the loop. The total is kept in a member, so
            // a later call goes on from it instead of starting again at 0.
            if (n <= 0)
                return m_count;
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // A watch on a folder also reports the opening of its entries. Those events carry
                // the entry's name, so a length of 0 marks an open of the folder itself.
                if (event->wd == m_watch && event->len == 0 && (event->mask & IN_OPEN))
                    ++m_count;
                // Events differ in length: a fixed head and then len bytes of name, padding
                // included. Stepping by the size of the structure alone would land inside a name.
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
    }

private:
    int m_fd = -1;
    int m_watch = -1;
    int m_count = 0;
};

} // namespace

// Qt Test calls initTestCase() once, and init() and cleanup() around each test, for tests with a
// _data slot around each row. Each row thus gets a new host, a new temporary folder and an emptied
// data folder, and nothing carries over from one to the next.
class TestAgentsBatchConfig : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // ---- Rules ----
    void runRows_data();
    void runRows();
    void progressBoundary_data();
    void progressBoundary();
    void replyProgress_data();
    void replyProgress();

    // ---- Workers ----
    void exportWorker_data();
    void exportWorker();
    void importWorker_data();
    void importWorker();
    void workerClearsEarlierResults();

    // ---- Run dialogs ----
    void exportRunsEveryAgentOnce();
    void importRunRecordsCompletedFilesAndFailures();
    void failureReasonInRowAndLog_data();
    void failureReasonInRowAndLog();
    void exportRefusedByTheDiskSaysWhy_data();
    void exportRefusedByTheDiskSaysWhy();
    void emptyRunEndsAtOnce_data();
    void emptyRunEndsAtOnce();
    void manyAgentsAndNoReplyMaximum();
    void closeRefusedWhileRunning();
    void dialogTakenDownMidTransferRetiresItsWorker();
    void cancelNoGoesOn();
    void cancelYesMarksTheRest();
    void cancelAfterLastAgentEndsOnce();
    void equalRoutesKeepTheirOrder();

    // ---- Step-1 dialogs ----
    void exportFolderChoice();
    void exportExecuteMakesRunFolder();
    void exportRunFolderMadeOffTheWindowThread_data();
    void exportRunFolderMadeOffTheWindowThread();
    void importOneFileNeedsOneModel();
    void importPerAgentChoices();
    void importFolderSearch();
    void importFolderSearchedOnceOffTheWindow();
    void importMissingFilesListed();
    void scriptedFolderChooserAnswersFromTheFileQueue();

    // ---- Screenshots ----
    void screenshots();
    void englishScreenshots();

private:
    // Set while the test object is built, so the test has its own home before the first slot runs.
    // initTestCase() checks that it took effect.
    const QString m_home = OwnTestHome::Enter();
    // Answers the message boxes, file choosers and modal dialogs in place of a user. fileAnswers
    // is used up in order, and an empty queue answers like a cancelled chooser; onExec stands in
    // for a dialog's exec(), and its return value is the result the caller sees.
    CAnsweringDialogs m_dialogs;
    CFakeBatchConfigHost *m_host = nullptr;
    QTemporaryDir *m_dir = nullptr;
};

void TestAgentsBatchConfig::initTestCase()
{
    QVERIFY(!m_home.isEmpty());
    // init() and cleanup() delete this folder with all it holds, so the tests must not start
    // unless it lies inside their own home. A failure here keeps Qt Test from running any test.
    // The slash makes sure that a sibling whose name merely begins like the home does not pass.
    QVERIFY(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA).startsWith(m_home + QLatin1Char('/')));
    QVZCMN_RegisterCatalogueTypes();
    QvzTiming::SetScalePercent(2);
}

void TestAgentsBatchConfig::init()
{
    // Assigning a new object drops the answers left over and, above all, onExec, whose lambda
    // refers to local variables of the test that has ended. The address stays the same.
    m_dialogs = CAnsweringDialogs();
    SetQvzUserDialogs(&m_dialogs);
    // Clears what an earlier, interrupted run may have left, since several tests expect exactly
    // one report.
    QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)).removeRecursively();
    m_host = new CFakeBatchConfigHost;
    m_dir = new QTemporaryDir;
}

void TestAgentsBatchConfig::cleanup()
{
    SetQvzUserDialogs(nullptr);
    // The dialogs are local to the test functions and have gone by now, so nothing of theirs still
    // refers to the host. A test that lets a worker outlive its dialog has to wait for that
    // worker's end itself.
    delete m_host;
    m_host = nullptr;
    delete m_dir;
    m_dir = nullptr;
    QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)).removeRecursively();
}

// ---- Rules ----

void TestAgentsBatchConfig::runRows_data()
{
    QTest::addColumn<QStringList>("routes");  // the agent list, agents 1.. in order
    QTest::addColumn<QList<int>>("operations"); // agents with an operation, in its order (0: one of no agent)
    QTest::addColumn<QList<int>>("rows");      // the agents of the rows, in order
    // Descending by route puts PC-2 before PC-1-3, then PC-1 and PC: agents 4, 3, 2, 1. The agents
    // behind a switch are thus done before the switch itself.
    QTest::newRow("descending: the farther agent first") << QStringList{"PC", "PC-1", "PC-1-3", "PC-2"}
                                                         << QList<int>{1, 2, 3, 4} << QList<int>{4, 3, 2, 1};
    // Operation 0 belongs to an address outside the list and agent 2 has no operation, so both
    // drop out. Agents 3 (PC-2) and 1 (PC) remain, in descending order.
    QTest::newRow("an agent without operation and an operation without agent give no row")
            << QStringList{"PC", "PC-1", "PC-2"} << QList<int>{0, 3, 1} << QList<int>{3, 1};
    // Agents 1 and 3 share the route "-", which falls between PC-1 and PC. They come out as 1, 3
    // although the operations name 3 first, so the agent list decides between equals, not the
    // order of the operations.
    QTest::newRow("equal routes keep the agent list's order") << QStringList{"-", "PC-1", "-", "PC-2", "PC"}
                                                              << QList<int>{5, 4, 3, 2, 1} << QList<int>{4, 2, 1, 3, 5};
    // One bad route leaves all three rows unsorted; descending order would have put PC-2 ahead of
    // PC.
    QTest::newRow("an unreadable route leaves the list's order") << QStringList{"PC", "PC--1", "PC-2"}
                                                                 << QList<int>{1, 2, 3} << QList<int>{1, 2, 3};
}

void TestAgentsBatchConfig::runRows()
{
    QFETCH(QStringList, routes);
    QFETCH(QList<int>, operations);
    QFETCH(QList<int>, rows);
    QList<_SlavesInfo> agents;
    for (int i = 0; i < routes.size(); ++i)
        agents.append(Agent(i + 1, routes.at(i), QStringLiteral("A%1").arg(i + 1)));
    QList<_SlavesOperate> ops;
    for (int agent : operations)
        ops.append({agent == 0 ? Mac(0x7f) : Mac(agent), QStringLiteral("/f%1").arg(agent), QString()});
    const QList<_ConfigOperateDispInfo> made = QvzConfigRunRows(agents, ops);
    QList<int> got;
    for (const _ConfigOperateDispInfo &row : made) {
        // The last byte of the address is the agent's number again. The unsigned cast keeps bytes
        // from 0x80 up from turning negative.
        got.append(static_cast<unsigned char>(row.macAddress.at(5)));
        // The path carries the agent's number as well, so a row that paired an agent with another
        // agent's file is noticed even when the order is right.
        QCOMPARE(row.filePath, QStringLiteral("/f%1").arg(got.last()));
        QCOMPARE(row.status, int(CONFIG_ROW_WAITING));
    }
    QCOMPARE(got, rows);
}

void TestAgentsBatchConfig::progressBoundary_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("processed");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("expected");
    // The expected values follow one rule: processed * 100 / total in whole numbers, at most 100
    // and never below the value already shown. For 2 of 3 that is 200 / 3 = 66, and for 1 of 150
    // it is 0.
    QTest::newRow("one agent fills the bar") << 0 << 1 << 1 << 100;
    QTest::newRow("3 agents: the first ends at 33") << 30 << 1 << 3 << 33;
    QTest::newRow("3 agents: replies that reached the boundary do not skip an agent") << 33 << 1 << 3 << 33;
    QTest::newRow("3 agents: the second ends at 66") << 40 << 2 << 3 << 66;
    QTest::newRow("51 agents: the first ends at 1") << 0 << 1 << 51 << 1;
    QTest::newRow("150 agents: one agent is less than a percent") << 0 << 1 << 150 << 0;
    QTest::newRow("150 agents: the third reaches 2") << 0 << 3 << 150 << 2;
    QTest::newRow("150 agents: the last fills the bar") << 99 << 150 << 150 << 100;
    // The first of 3 agents ends at 33, but the bar is already at 70 and stays there.
    QTest::newRow("never backwards") << 70 << 1 << 3 << 70;
    // With no agents there is nothing to divide by; the bar is full, as an empty run is finished.
    QTest::newRow("no agent") << 0 << 0 << 0 << 100;
    QTest::newRow("never past 100") << 0 << 7 << 3 << 100;
}

void TestAgentsBatchConfig::progressBoundary()
{
    QFETCH(int, value);
    QFETCH(int, processed);
    QFETCH(int, total);
    QFETCH(int, expected);
    QCOMPARE(QvzConfigProgressBoundary(value, processed, total), expected);
}

void TestAgentsBatchConfig::replyProgress_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("maximum");
    QTest::addColumn<int>("replies");
    QTest::addColumn<int>("expected");
    QTest::newRow("1 agent, 10 replies: the whole bar") << 1 << 10 << 10 << 100;
    // Each reply is worth 33.33 of the bar. Rounding each one down would stop at 99, so the
    // fractions have to be carried over and the last reply has to come out at 100.
    QTest::newRow("1 agent, 3 replies: thirds round to whole") << 1 << 3 << 3 << 100;
    QTest::newRow("3 agents, 4 replies: the first agent's share") << 3 << 4 << 4 << 33;
    QTest::newRow("3 agents: more replies than announced stop at the boundary") << 3 << 4 << 4 << 33;
    // An agent's share is 100 / 150 = 0.67 of a percent, and two replies give 0.33 each. The sum
    // stays below 1, so the bar does not move.
    QTest::newRow("150 agents, 2 replies: fractions gather") << 150 << 2 << 2 << 0;
    // A maximum of 0 cannot be divided by, so replies leave the bar alone; it then moves at the
    // agents' boundaries.
    QTest::newRow("maximum 0: no per-reply progress") << 3 << 0 << 5 << 0;
    QTest::newRow("maximum below 0: no per-reply progress") << 3 << -1 << 5 << 0;
}

void TestAgentsBatchConfig::replyProgress()
{
    QFETCH(int, total);
    QFETCH(int, maximum);
    QFETCH(int, replies);
    QFETCH(int, expected);
    // One object serves the whole transfer because it holds the fractions that the whole-number
    // value cannot. The value returned is passed in again with the next reply, as a progress bar
    // would do.
    CQvzReplyProgress progress;
    int value = 0;
    for (int count = 1; count <= replies; ++count)
        value = progress.Advance(value, count, maximum, 0, total);
    QCOMPARE(value, expected);
    // A count above the maximum is not a reply of this transfer.
    QCOMPARE(progress.Advance(value, maximum + 1, maximum, 0, total), value);
}

// ---- Workers ----

void TestAgentsBatchConfig::exportWorker_data()
{
    // The first three columns set the case up; the next four say what the worker has to report,
    // with switch result and program error apart from each other; the last limits the disk.
    QTest::addColumn<QString>("path");     // "<dir>" is the test's folder; empty: none
    QTest::addColumn<quint32>("scripted"); // the facade's failure code, 0 none
    QTest::addColumn<int>("switchResult");
    QTest::addColumn<quint32>("code");
    QTest::addColumn<int>("expectedSwitch");
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("room"); // bytes the disk takes of the file, -1 all
    QTest::newRow("read and written") << "<dir>/a.conf" << 0u << 0 << 0u << 0 << 0 << true << -1;
    // Without a path the worker stops before it calls the facade, so the agent is not read for
    // nothing. The program's own error is 2 and the switch result stays 0.
    QTest::newRow("no file path: the agent is not asked") << "" << 0u << 0 << 0xFFFFFFFFu << 0 << 2 << false << -1;
    // Here the folder does not exist. The agent has already been read when the write fails, which
    // is why asked is true although the row ends in error 4.
    QTest::newRow("a file that cannot be written: read, reported failed")
            << "<dir>/missing/a.conf" << 0u << 0 << 0xFFFFFFFFu << 0 << 4 << true << -1;
    QTest::newRow("a time-out comes back as the facade gave it") << "<dir>/a.conf" << 0x50000002u << 9 << 0x50000002u
                                                                 << 9 << 0 << true << -1;
    // The CONFIG is 25 bytes.
    QTest::newRow("a disk that takes all but the last byte: reported failed, the old file kept")
            << "<dir>/a.conf" << 0u << 0 << 0xFFFFFFFFu << 0 << 4 << true << 24;
}

void TestAgentsBatchConfig::exportWorker()
{
    QFETCH(QString, path);
    QFETCH(quint32, scripted);
    QFETCH(int, switchResult);
    QFETCH(quint32, code);
    QFETCH(int, expectedSwitch);
    QFETCH(int, error);
    QFETCH(bool, asked);
    QFETCH(int, room);
    // The rows are built before init() has made the temporary folder, so they can only hold a
    // placeholder, which is filled in here.
    path.replace(QStringLiteral("<dir>"), m_dir->path());
    m_host->agents = {Agent(1, QStringLiteral("PC"), QStringLiteral("a"))};
    m_host->AddDevices();
    // A code of 0 means nothing is scripted, and the fake answers with the device's own
    // configuration.
    if (scripted)
        m_host->facade.ScriptTransferResult(QStringLiteral("GetConfigFile"), scripted,
                                            static_cast<_eSwitchResult>(switchResult));
    // An earlier file lies at the target, so that the end of the test can tell whether a failed
    // write left it untouched. It is written in full and closed before the limit begins.
    if (room >= 0) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    CSlavesOperateThread worker(nullptr, {Mac(1), path, QString()}, *m_host);
    // The spy records the signal directly on the thread that sends it, so no event loop has to
    // run. Reading it is fine here because wait() has returned before.
    QSignalSpy fin(&worker, &CConfigTransferThread::FinUpdate);
    {
        // The limit holds for this block, which ends after the worker has. The worker therefore
        // runs under it as a whole, while the comparisons and the test's own output come after it
        // is lifted.
        std::unique_ptr<CFileSizeLimit> limit;
        if (room >= 0)
            limit = std::make_unique<CFileSizeLimit>(static_cast<rlim_t>(room));
        worker.StartRequest();
        QVERIFY(worker.wait(30000));
    }
    QCOMPARE(fin.size(), 1);
    const QList<_SlavesOperateResult> results = m_host->state.GetSlavesOperateResult();
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().mac, Mac(1));
    QCOMPARE(static_cast<quint32>(results.first().result.eQvzRet), code);
    QCOMPARE(int(results.first().result.eSwitchResult), expectedSwitch);
    QCOMPARE(int(results.first().result.eGeneralError), error);
    // A result's status is 1 for a completed agent and 4 for a failed one, whatever the reason of
    // the failure.
    QCOMPARE(results.first().status, code == 0 ? 1 : 4);
    QCOMPARE(m_host->facade.count(QStringLiteral("GetConfigFile")), asked ? 1 : 0);
    // The user waits for the batch: its transfer goes before the monitor's polls.
    QCOMPARE(m_host->facade.userCount(QStringLiteral("GetConfigFile")), asked ? 1 : 0);
    if (code == 0)
        QCOMPARE(ReadAll(path), QByteArray("config of 02a0de000001\n\x01\xff"));
    if (room >= 0) {
        QCOMPARE(ReadAll(path), QByteArray("old"));
        // Hidden files are listed too, so a temporary file left behind by the failed write would
        // show up beside a.conf.
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.conf")});
    }
}

void TestAgentsBatchConfig::importWorker_data()
{
    // file: "missing", "empty", "fifo", "data", "" (no path), or a size in hex for a sparse file
    QTest::addColumn<QString>("file");
    QTest::addColumn<quint32>("scripted");
    QTest::addColumn<int>("switchResult");
    QTest::addColumn<quint32>("code");
    QTest::addColumn<int>("expectedSwitch");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("reason"); // the failure reason shown; empty: not looked at
    // Shared by both size rows. The number in brackets is the program error, the same 11 as in
    // their error column.
    const QString tooLarge = QStringLiteral("ファイルサイズが大きすぎます(11)");
    QTest::newRow("sent whole") << "data" << 0u << 0 << 0u << 0 << 0 << QString();
    QTest::newRow("no file path") << "" << 0u << 0 << 0xFFFFFFFFu << 0 << 2 << QString();
    QTest::newRow("a missing file") << "missing" << 0u << 0 << 0xFFFFFFFFu << 0 << 3 << QString();
    QTest::newRow("a FIFO: not opened, never waited on") << "fifo" << 0u << 0 << 0xFFFFFFFFu << 0 << 3 << QString();
    // Error 5 comes from the program itself: an empty file never reaches the facade, so there is
    // no switch result to show.
    QTest::newRow("an empty file: the agent is not asked")
        << "empty" << 0u << 0 << 0xFFFFFFFFu << 0 << 5 << QStringLiteral("アプリケーションエラー(5)");
    // The name is the size in hex: 0x80000000 is 2147483648 bytes, one more than a signed 32-bit
    // number holds. The row below, 0x7fffffff, is the largest number that does fit, and it is
    // refused as well.
    QTest::newRow("over 2 GiB: refused before a byte is read")
        << "80000000" << 0u << 0 << 0xFFFFFFFFu << 0 << 11 << tooLarge;
    QTest::newRow("2 GiB less one byte: more than a buffer holds, refused up front")
        << "7fffffff" << 0u << 0 << 0xFFFFFFFFu << 0 << 11 << tooLarge;
    // The one failure in this table that comes from the switch: the program error is 0, so the
    // file passed the local checks and the agent was asked.
    QTest::newRow("the switch is busy") << "data" << 0xFFFFFFFFu << 1 << 0xFFFFFFFFu << 1 << 0 << QString();
}

void TestAgentsBatchConfig::importWorker()
{
    QFETCH(QString, file);
    QFETCH(quint32, scripted);
    QFETCH(int, switchResult);
    QFETCH(quint32, code);
    QFETCH(int, expectedSwitch);
    QFETCH(int, error);
    QFETCH(QString, reason);
    m_host->agents = {Agent(1, QStringLiteral("PC"), QStringLiteral("a"))};
    m_host->AddDevices();
    // The length is given because the text contains a zero byte at which the plain constructor
    // would stop. 16 characters, CR LF, 7 more, LF, the zero and "tail" make 31. The mixed line
    // ends and the zero show whether the file is sent unchanged.
    const QByteArray bytes("hostname agent-1\r\nvlan 10\n\0tail", 31);
    QString path = file.isEmpty() ? QString() : m_dir->filePath(file + QStringLiteral(".conf"));
    bool sized = false;
    // Only the two size rows read as hex numbers; the words "data", "empty", "fifo" and "missing"
    // contain letters beyond f and leave sized false. For "missing" no branch below applies, so no
    // file is made.
    const qint64 size = file.toLongLong(&sized, 16);
    if (file == QLatin1String("data")) {
        QVERIFY(WriteFile(path, bytes));
    } else if (file == QLatin1String("empty")) {
        QVERIFY(WriteFile(path, QByteArray()));
    } else if (file == QLatin1String("fifo")) {
        // Opening a FIFO for reading blocks until someone opens it for writing, and nobody does
        // here. A worker that tried would still be running when wait() gives up, and the test
        // would fail there.
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (sized) {
        QFile big(path);
        // Setting the length without writing gives a file that reports its full size at once. A
        // file system that refuses this says nothing about the worker, so the row is skipped.
        QVERIFY(big.open(QIODevice::WriteOnly));
        if (!big.resize(size)) // sparse: no disk space is taken
            QSKIP("the file system takes no 2 GiB sparse file");
    }
    if (scripted)
        m_host->facade.ScriptTransferResult(QStringLiteral("SetConfigFile"), scripted,
                                            static_cast<_eSwitchResult>(switchResult));
    CConfigApplyThread worker(nullptr, {Mac(1), path, QString()}, *m_host);
    QSignalSpy fin(&worker, &CConfigTransferThread::FinUpdate);
    worker.StartRequest();
    QVERIFY(worker.wait(60000));
    QCOMPARE(fin.size(), 1);
    const QList<_SlavesOperateResult> results = m_host->state.GetSlavesOperateResult();
    QCOMPARE(results.size(), 1);
    QCOMPARE(static_cast<quint32>(results.first().result.eQvzRet), code);
    QCOMPARE(int(results.first().result.eSwitchResult), expectedSwitch);
    QCOMPARE(int(results.first().result.eGeneralError), error);
    if (!reason.isEmpty())
        QCOMPARE(QvzConfigFailureReason(results.first().result), reason);
    // Every program error in this table is found before the transfer, so an error of 0 is the same
    // as the agent having been asked. The export differs: its error 4 comes after the agent was
    // read.
    const bool asked = error == 0;
    QCOMPARE(m_host->facade.count(QStringLiteral("SetConfigFile")), asked ? 1 : 0);
    QCOMPARE(m_host->facade.userCount(QStringLiteral("SetConfigFile")), asked ? 1 : 0);
    if (code == 0)
        QCOMPARE(m_host->facade.written(QStringLiteral("SetConfigFile")).toByteArray(), bytes);
}

// The worker is never started: its constructor alone empties the results. Whoever needs the result
// of one agent must therefore read it before the worker for the next agent is made.
void TestAgentsBatchConfig::workerClearsEarlierResults()
{
    StQvzRetWithSwitchResult earlier;
    m_host->state.SetSlavesOperateResult(Mac(9), earlier);
    CSlavesOperateThread worker(nullptr, {Mac(1), QString(), QString()}, *m_host);
    QVERIFY(m_host->state.GetSlavesOperateResult().isEmpty());
}

// ---- Run dialogs ----

void TestAgentsBatchConfig::exportRunsEveryAgentOnce()
{
    m_host->agents = {Agent(1, QStringLiteral("PC"), QStringLiteral("base")),
                      Agent(2, QStringLiteral("PC-1"), QString()), Agent(3, QStringLiteral("PC-1-3"), QStringLiteral("far"))};
    m_host->AddDevices();
    // The constructor starts the run, so devices, scripts and gates must be ready before this
    // line. The host is marked idle by the time it returns; the rest happens while events are
    // handled.
    SlavesOperateDialog dialog(Operations(m_host->agents, m_dir->path()), *m_host, nullptr);
    QVERIFY(m_host->idle);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.IsFinished(), 60000);
    // Fixes two things at once: the order, farthest route first, and that no agent is asked twice.
    QCOMPARE(m_host->facade.macsOf(QStringLiteral("GetConfigFile")), (QList<QByteArray>{Mac(3), Mac(2), Mac(1)}));
    for (int agent = 1; agent <= 3; ++agent)
        QCOMPARE(ReadAll(CreateOperateFilePath(m_dir->path(), Mac(agent))),
                 "config of " + Mac(agent).toHex() + "\n\x01\xff");
    QCOMPARE(m_host->idleChanges, (QList<bool>{true, false}));
    QVERIFY(!m_host->state.GetSlavesOperateRunning());
    QCOMPARE(Child<QProgressBar>(&dialog, "progressBar")->value(), 100);
    QCOMPARE(Child<QLabel>(&dialog, "label_doing")->text(), QStringLiteral("CONFIGのエクスポートが完了しました。（完了：3台、失敗：0台）"));
    // Row 1 is agent 2, as the rows follow the run: 3, 2, 1.
    QCOMPARE(Cell(&dialog, 1, 1), QStringLiteral("sys-2")); // no label: the system name
    QCOMPARE(Cell(&dialog, 0, 3), QStringLiteral("完了"));
    // The dialog is never shown here, so isVisible() would be false for each child. isVisibleTo()
    // asks whether the widget would be visible if the dialog were.
    QVERIFY(Child<QPushButton>(&dialog, "pushButtonOK")->isVisibleTo(&dialog));
    QVERIFY(!Child<QPushButton>(&dialog, "pushButtonCancel")->isVisibleTo(&dialog));
    QVERIFY(!Child<QLabel>(&dialog, "FailedLabel_Text")->isVisibleTo(&dialog));

    const QString file3 = CreateOperateFilePath(m_dir->path(), Mac(3));
    // Two records for each agent, a start and an end, in run order. An agent appears under its
    // label, or under its system name when it has none.
    QCOMPARE(LogRecords(EXECUTION_TYPE_CONFIG_EXPORT, dialog.LogFileName()),
             (QStringList{QStringLiteral("farからのCONFIGの取得を開始しました。"),
                          QStringLiteral("farからのCONFIGの取得が完了し、%1として保存しました。").arg(file3),
                          QStringLiteral("sys-2からのCONFIGの取得を開始しました。"),
                          QStringLiteral("sys-2からのCONFIGの取得が完了し、%1として保存しました。")
                                  .arg(CreateOperateFilePath(m_dir->path(), Mac(2))),
                          QStringLiteral("baseからのCONFIGの取得を開始しました。"),
                          QStringLiteral("baseからのCONFIGの取得が完了し、%1として保存しました。")
                                  .arg(CreateOperateFilePath(m_dir->path(), Mac(1)))}));
    QCOMPARE(AutoReports(QStringLiteral("cfg_export")).size(), 1);
    // The report gives the file name without its folder, while the log above gives the full path.
    QCOMPARE(dialog.LogInfo().details.first().exportFile, QStringLiteral("02_a0_de_00_00_03.conf"));
    // Saved on request with the mark, at the user's path.
    m_dialogs.fileAnswers = QStringList{m_dir->filePath(QStringLiteral("mine.csv"))};
    QTest::mouseClick(Child<QPushButton>(&dialog, "pushButtonSaveCsv"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(CQvzSaveQueue::Shared().Idle(), 30000);
    // These three bytes are the UTF-8 byte-order mark at the start of the saved CSV file.
    QVERIFY(ReadAll(m_dir->filePath(QStringLiteral("mine.csv"))).startsWith("\xEF\xBB\xBF"));
}

void TestAgentsBatchConfig::importRunRecordsCompletedFilesAndFailures()
{
    m_host->agents = {Agent(1, QStringLiteral("PC"), QStringLiteral("base")), Agent(2, QStringLiteral("PC-1"), QStringLiteral("busy"))};
    m_host->AddDevices();
    const QString good = m_dir->filePath(QStringLiteral("good.conf"));
    QVERIFY(WriteFile(good, "config"));
    // Agent 2 (first in the run) has an empty file: it fails without being asked.
    const QString empty = m_dir->filePath(QStringLiteral("empty.conf"));
    QVERIFY(WriteFile(empty, QByteArray()));
    // The operations name agent 1 first, but PC-1 sorts before PC in descending order, so agent 2
    // with the empty file becomes row 0. Its failure must not keep agent 1 from being served.
    SlavesConfigApplyDialog dialog({{Mac(1), good, QString()}, {Mac(2), empty, QString()}}, *m_host, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.IsFinished(), 60000);
    QCOMPARE(m_host->facade.macsOf(QStringLiteral("SetConfigFile")), QList<QByteArray>{Mac(1)});
    // The last import shown for an agent changes only when its import completed: the failed agent
    // 2 leaves no entry.
    QCOMPARE(m_host->labelChanges, QStringList{QStringLiteral("02a0de000001|") + good});
    QCOMPARE(Cell(&dialog, 0, 3), QStringLiteral("失敗\n(アプリケーションエラー(5))"));
    // The same result in two forms: the table breaks the line before the reason, while the report
    // keeps it on one line with a space.
    QCOMPARE(dialog.LogInfo().details.first().resultText, QStringLiteral("失敗 (アプリケーションエラー(5))"));
    QCOMPARE(dialog.LogInfo().details.first().importFile, QStringLiteral("empty.conf"));
    QCOMPARE(Cell(&dialog, 1, 3), QStringLiteral("完了"));
    QVERIFY(Child<QLabel>(&dialog, "FailedLabel_Text")->isVisibleTo(&dialog));
    QCOMPARE(Child<QLabel>(&dialog, "label_doing")->text(), QStringLiteral("CONFIGのインポートが完了しました。（完了：1台、失敗：1台）"));
    QCOMPARE(LogRecords(EXECUTION_TYPE_CONFIG_IMPORT, dialog.LogFileName()),
             (QStringList{QStringLiteral("busyへのCONFIGの適用を開始しました。（使用ファイル：%1）").arg(empty),
                          QStringLiteral("busyへのCONFIGの適用に失敗しました。（理由：アプリケーションエラー(5)）"),
                          QStringLiteral("baseへのCONFIGの適用を開始しました。（使用ファイル：%1）").arg(good),
                          QStringLiteral("baseへのCONFIGの適用が完了しました。")}));
    QCOMPARE(AutoReports(QStringLiteral("cfg_import")).size(), 1);
}

// A failed agent's row and log line give the switch's own reason when it sent one,
// else the program's.
void TestAgentsBatchConfig::failureReasonInRowAndLog_data()
{
    QTest::addColumn<bool>("import");
    QTest::addColumn<quint32>("code");
    QTest::addColumn<int>("switchResult");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("logLine");
    // The fake gives a time-out code together with switch result 9. The text shown belongs to the
    // switch result, as it says more than the time-out; the row with the same code and switch
    // result 0 shows the time-out instead.
    QTest::newRow("import: the switch's reason over the time-out") << true << 0x50000002u << 9
        << "CONFIGが存在しない" << "aへのCONFIGの適用に失敗しました。（理由：CONFIGが存在しない）";
    QTest::newRow("import: no reason from the switch") << true << 0xFFFFFFFFu << 0 << "ネットワークエラー"
        << "aへのCONFIGの適用に失敗しました。（理由：ネットワークエラー）";
    QTest::newRow("export: the switch's reason over the time-out") << false << 0x50000002u << 9
        << "CONFIGが存在しない" << "aからのCONFIGの取得に失敗しました。（理由：CONFIGが存在しない）";
    QTest::newRow("export: no reason from the switch") << false << 0x50000002u << 0 << "タイムアウト"
        << "aからのCONFIGの取得に失敗しました。（理由：タイムアウト）";
}

void TestAgentsBatchConfig::failureReasonInRowAndLog()
{
    QFETCH(bool, import);
    QFETCH(quint32, code);
    QFETCH(int, switchResult);
    QFETCH(QString, reason);
    QFETCH(QString, logLine);
    m_host->agents = {Agent(1, QStringLiteral("PC"), QStringLiteral("a"))};
    m_host->AddDevices();
    const QString file = m_dir->filePath(QStringLiteral("a.conf"));
    QVERIFY(WriteFile(file, "config"));
    // The script has to be in place before the dialog is built, since the dialog asks its first
    // agent without further prompting.
    m_host->facade.ScriptTransferResult(import ? QStringLiteral("SetConfigFile") : QStringLiteral("GetConfigFile"), code,
                                        static_cast<_eSwitchResult>(switchResult));
    // Both run dialogs share this base class, so the checks below are the same for import and
    // export.
    std::unique_ptr<CConfigRunDialog> dialog;
    if (import)
        dialog.reset(new SlavesConfigApplyDialog({{Mac(1), file, QString()}}, *m_host, nullptr));
    else
        dialog.reset(new SlavesOperateDialog(Operations(m_host->agents, m_dir->path()), *m_host, nullptr));
    QTRY_VERIFY_WITH_TIMEOUT(dialog->IsFinished(), 60000);
    QCOMPARE(Cell(dialog.get(), 0, 3), QStringLiteral("失敗\n(%1)").arg(reason));
    QCOMPARE(dialog->LogInfo().details.first().resultText, QStringLiteral("失敗 (%1)").arg(reason));
    const QStringList records =
        LogRecords(import ? EXECUTION_TYPE_CONFIG_IMPORT : EXECUTION_TYPE_CONFIG_EXPORT, dialog->LogFileName());
    // A failed agent also has two records: that it was started, and why it failed.
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.last(), logLine);
    QCOMPARE(dialog->LogInfo().failedCount, QStringLiteral("1"));
}

// A full disk or a size limit would refuse the run's log and report as well: the
// refusals of the agent's file alone are made here.
void TestAgentsBatchConfig::exportRefusedByTheDiskSaysWhy_data()
{
    // "none" is the control row: it takes the same way with nothing in the way of the save and has
    // to succeed, which shows that a failure in the other rows comes from the obstacle.
    QTest::addColumn<QString>("failing");
    for (const char *kind : {"none", "read-only folder", "fifo at the path"})
        QTest::newRow(kind) << QString::fromLatin1(kind);
}

// An agent's CONFIG came and its file was refused: the row, the report and the log say
// why in the words of the single export's box, not only that it failed.
void TestAgentsBatchConfig::exportRefusedByTheDiskSaysWhy()
{
    QFETCH(QString, failing);
    m_host->agents = {Agent(1, QStringLiteral("PC"), QStringLiteral("a"))};
    m_host->AddDevices();
    const QString folder = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/a.conf");
    CFailingSave save(failing);
    if (!save.Place(folder, path))
        MESHLOOK_SKIP_NEEDS_ROOT("a read-only mount is made by root only");
    // Armed before the dialog exists, because the run starts in its constructor and the first save
    // could otherwise come too early to be refused.
    QVERIFY(save.Arm());
    SlavesOperateDialog dialog({{Mac(1), path, QString()}}, *m_host, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.IsFinished(), 60000);
    save.Disarm();
    if (save.Fault() == EQvzSaveFault::kNone) {
        QCOMPARE(dialog.LogInfo().failedCount, QStringLiteral("0"));
        return;
    }
    // The expected reason is made from the fault and the path by the same helper for each kind, so
    // the row, the report and the log are all held to one wording.
    const QString reason = save.UserText(path);
    QCOMPARE(Cell(&dialog, 0, 3), QStringLiteral("失敗\n(%1)").arg(reason));
    QCOMPARE(dialog.LogInfo().details.first().resultText, QStringLiteral("失敗 (%1)").arg(reason));
    const QStringList records = LogRecords(EXECUTION_TYPE_CONFIG_EXPORT, dialog.LogFileName());
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.last(), QStringLiteral("aからのCONFIGの取得に失敗しました。（理由：%1）").arg(reason));
}

void TestAgentsBatchConfig::emptyRunEndsAtOnce_data()
{
    QTest::addColumn<bool>("import");
    QTest::newRow("import") << true;
    QTest::newRow("export") << false;
}

void TestAgentsBatchConfig::emptyRunEndsAtOnce()
{
    QFETCH(bool, import);
    // The marked agent has left the list.
    const QList<_SlavesOperate> operations{{Mac(1), m_dir->filePath(QStringLiteral("x.conf")), QString()}};
    std::unique_ptr<CConfigRunDialog> dialog;
    if (import)
        dialog.reset(new SlavesConfigApplyDialog(operations, *m_host, nullptr));
    else
        dialog.reset(new SlavesOperateDialog(operations, *m_host, nullptr));
    // Checked without handling any events: with nothing to transfer, the run has to end inside the
    // constructor.
    QVERIFY(dialog->IsFinished());
    // Even an empty run takes the idle state and gives it back, so the host is not left waiting
    // for an end that never comes.
    QCOMPARE(m_host->idleChanges, (QList<bool>{true, false}));
    QVERIFY(m_host->facade.calls().isEmpty());
    QCOMPARE(Child<QLabel>(dialog.get(), "label_doing")->text(),
             import ? QStringLiteral("CONFIGのインポートが完了しました。（完了：0台、失敗：0台）")
                    : QStringLiteral("CONFIGのエクスポートが完了しました。（完了：0台、失敗：0台）"));
    QVERIFY(Child<QPushButton>(dialog.get(), "pushButtonOK")->isVisibleTo(dialog.get()));
    QCOMPARE(dialog->LogInfo().agentCount, QStringLiteral("0"));
    QCOMPARE(AutoReports(import ? QStringLiteral("cfg_import") : QStringLiteral("cfg_export")).size(), 1);
    // A late report of no worker changes nothing.
    dialog->SlaveOperateFin();
    // Still two entries: the extra call did not end the run a second time.
    QCOMPARE(m_host->idleChanges.size(), 2);
}

void TestAgentsBatchConfig::manyAgentsAndNoReplyMaximum()
{
    const QString file = m_dir->filePath(QStringLiteral("all.conf"));
    QVERIFY(WriteFile(file, "x"));
    QList<_SlavesOperate> operations;
    // All 120 agents get the same file, which is allowed as an import only reads it. More agents
    // than 100 means that one agent is worth less than a percent, so some agents end without
    // moving the bar.
    for (int i = 1; i <= 120; ++i) {
        m_host->agents.append(Agent(i, QStringLiteral("PC-%1").arg(i), QStringLiteral("a%1").arg(i)));
        operations.append({Mac(i), file, QString()});
    }
    m_host->AddDevices();
    // The dialog starts its first worker while it is being built, so the hook may be called before
    // there is a dialog to report to. Until the pointer is set the hook does nothing.
    SlavesConfigApplyDialog *live = nullptr;
    // Every transfer announces a maximum of 0 and then reports replies and a failure.
    m_host->facade.SetOnCall([&live](const QString &call) {
        if (call != QLatin1String("SetConfigFile") || !live)
            return;
        live->SetMaxReplyCount(0);
        live->SetReplyCount(1);
        // A negative count is a failed reply. It may disturb neither the bar nor the outcome: all
        // 120 agents have to end as completed.
        live->SetReplyCount(-1);
    });
    SlavesConfigApplyDialog dialog(operations, *m_host, nullptr);
    live = &dialog;
    QTRY_VERIFY_WITH_TIMEOUT(dialog.IsFinished(), 120000);
    live = nullptr;
    QCOMPARE(m_host->facade.count(QStringLiteral("SetConfigFile")), 120);
    // No reply moves the bar here, as the maximum is 0; it gets to 100 through the boundary of the
    // last agent, 120 * 100 / 120.
    QCOMPARE(Child<QProgressBar>(&dialog, "progressBar")->value(), 100);
    QCOMPARE(dialog.LogInfo().completedCount, QStringLiteral("120"));
}

void TestAgentsBatchConfig::closeRefusedWhileRunning()
{
    m_host->agents = {Agent(1, QStringLiteral("PC"), QStringLiteral("a"))};
    m_host->AddDevices();
    CTransferGate gate(m_host->facade, QStringLiteral("GetConfigFile"));
    gate.Arm();
    SlavesOperateDialog dialog(Operations(m_host->agents, m_dir->path()), *m_host, nullptr);
    // Shown because the test is about closing a visible window; the other run tests leave their
    // dialog hidden.
    dialog.show();
    QVERIFY(gate.WaitEntered());
    // close() returns false when the dialog ignores the close event. Escape, tried next, does not
    // come as a close event but through the dialog's key handling, so both ways have to be
    // refused.
    QVERIFY(!dialog.close());
    QVERIFY(dialog.isVisible());
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
    gate.Open();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.IsFinished(), 60000);
    QVERIFY(dialog.close());
}

void TestAgentsBatchConfig::dialogTakenDownMidTransferRetiresItsWorker()
{
    // Taken down while its worker sits in a transfer: the dialog goes after its bounded
    // wait, and the worker, still running, is never deleted with it; it leaves the
    // dialog and is deleted once it has ended.
    m_host->agents = {Agent(1, QStringLiteral("PC"), QStringLiteral("a"))};
    m_host->AddDevices();
    CTransferGate gate(m_host->facade, QStringLiteral("GetConfigFile"));
    gate.Arm();
    // Made with new, so that the test can delete it in the middle of a transfer.
    auto *dialog = new SlavesOperateDialog(Operations(m_host->agents, m_dir->path()), *m_host, nullptr);
    QVERIFY(gate.WaitEntered());
    // While the run goes on, the worker is a child of the dialog, and Qt deletes children with
    // their parent. The dialog therefore has to let go of a worker that still runs, as deleting a
    // running QThread ends the program.
    const QList<CConfigTransferThread *> workers = dialog->findChildren<CConfigTransferThread *>();
    QCOMPARE(workers.size(), 1);
    // A guarded pointer turns null when the worker is deleted, so the test can see both that it is
    // still there after the dialog and that it goes away later.
    const QPointer<CConfigTransferThread> worker = workers.first();
    // Has to be announced before the delete that causes it. An announced message that never comes
    // fails the test, so this also checks that the dialog logs the case.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("a CONFIG worker still runs")));
    QElapsedTimer taken;
    taken.start();
    delete dialog;
    QVERIFY2(taken.elapsed() < 30000, qPrintable(QString::number(taken.elapsed()))); // a hang, not speed
    QVERIFY(worker);
    QVERIFY(worker->isRunning());
    QVERIFY(!worker->parent());
    // The idle state is given back with the dialog and does not wait for the worker.
    QCOMPARE(m_host->idleChanges, (QList<bool>{true, false}));
    gate.Open();
    // The wait handles events, which the deferred deletion needs. It also keeps the worker from
    // outliving the gate and the host, both of which it still uses in its transfer.
    QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 60000);
    QCOMPARE(m_host->facade.count(QStringLiteral("GetConfigFile")), 1);
}

void TestAgentsBatchConfig::cancelNoGoesOn()
{
    m_host->agents = {Agent(1, QStringLiteral("PC"), QStringLiteral("a")), Agent(2, QStringLiteral("PC-1"), QStringLiteral("b")),
                      Agent(3, QStringLiteral("PC-2"), QStringLiteral("c"))};
    m_host->AddDevices();
    CTransferGate gate(m_host->facade, QStringLiteral("GetConfigFile"));
    gate.Arm();
    SlavesOperateDialog dialog(Operations(m_host->agents, m_dir->path()), *m_host, nullptr);
    QVERIFY(gate.WaitEntered());
    int asked = 0;
    int startedWhileAsking = -1;
    // Runs in place of the question's exec(), while the click on Cancel further down has not
    // returned yet.
    m_dialogs.onExec = [&](QDialog *question) {
        ++asked;
        auto *cancel = qobject_cast<CancelMsgDialog *>(question);
        // Type 2 is the question asked while other agents are still to come; with the last agent
        // in work it is type 1. Any other dialog is simply accepted.
        if (!cancel || cancel->Type() != 2)
            return int(QDialog::Accepted);
        // The worker reports while the question is open: no second agent starts.
        gate.Release();
        (void)QTest::qWaitFor([&] { return dialog.ProcessedCount() == 1; }, 30000);
        // Taken while the question is open and after the first agent has been counted as
        // processed. The gate is still armed, but a second agent would be counted as soon as it
        // asked, so 1 means that none was started.
        startedWhileAsking = m_host->facade.count(QStringLiteral("GetConfigFile"));
        QTest::mouseClick(cancel->findChild<QPushButton *>(QStringLiteral("pushButtonNo")), Qt::LeftButton);
        return cancel->result();
    };
    QTest::mouseClick(Child<QPushButton>(&dialog, "pushButtonCancel"), Qt::LeftButton);
    QCOMPARE(asked, 1);
    // Also fails when the question never came up, as the variable starts at -1.
    QCOMPARE(startedWhileAsking, 1);
    gate.Open();
    QTRY_VERIFY_WITH_TIMEOUT(dialog.IsFinished(), 60000);
    // After a No the run picks up where it stopped: no agent is left out and none is done twice.
    QCOMPARE(m_host->facade.macsOf(QStringLiteral("GetConfigFile")), (QList<QByteArray>{Mac(3), Mac(2), Mac(1)}));
    QCOMPARE(dialog.LogInfo().completedCount, QStringLiteral("3"));
}

void TestAgentsBatchConfig::cancelYesMarksTheRest()
{
    m_host->agents = {Agent(1, QStringLiteral("PC"), QStringLiteral("a")), Agent(2, QStringLiteral("PC-1"), QStringLiteral("b")),
                      Agent(3, QStringLiteral("PC-2"), QStringLiteral("c"))};
    m_host->AddDevices();
    CTransferGate gate(m_host->facade, QStringLiteral("GetConfigFile"));
    gate.Arm();
    SlavesOperateDialog dialog(Operations(m_host->agents, m_dir->path()), *m_host, nullptr);
    QVERIFY(gate.WaitEntered());
    QList<int> types;
    bool waitedForWorker = false;
    m_dialogs.onExec = [&](QDialog *shown) {
        auto *cancel = qobject_cast<CancelMsgDialog *>(shown);
        types.append(cancel ? cancel->Type() : -1);
        if (!cancel || cancel->Type() != 2)
            return int(QDialog::Accepted);
        // Queued now and run once exec() below has started the question's event loop, so Yes is
        // clicked in an open dialog as a user would do it.
        QTimer::singleShot(0, cancel, [&, cancel] {
            QTest::mouseClick(cancel->findChild<QPushButton *>(QStringLiteral("pushButtonYes")), Qt::LeftButton);
            // Yes waits for the worker in work: still open after several polls.
            QTimer::singleShot(QvzTiming::Ms(QvzTiming::BatchCancelPoll) * 5, cancel, [&waitedForWorker, &gate, cancel] {
                // The question has to be still visible here, because the worker sits in the gate.
                // Only then is the gate opened, which lets the worker finish and the question
                // close.
                waitedForWorker = cancel->isVisible();
                gate.Open();
            });
        });
        return cancel->exec();
    };
    QTest::mouseClick(Child<QPushButton>(&dialog, "pushButtonCancel"), Qt::LeftButton);
    // First the question, then a second message of type 5 after the abort. Anything that is not a
    // CancelMsgDialog would appear as -1.
    QCOMPARE(types, (QList<int>{2, 5}));
    QVERIFY(waitedForWorker);
    QVERIFY(dialog.IsFinished());
    // Agent 3 was already in work and is completed, not cut off. The other two never start, which
    // gives 1 completed and 2 suspended.
    QCOMPARE(m_host->facade.count(QStringLiteral("GetConfigFile")), 1);
    QCOMPARE(Child<QLabel>(&dialog, "label_doing")->text(),
             QStringLiteral("CONFIGのエクスポートが中断されました。（完了：1台、失敗：0台、中断：2台）"));
    QCOMPARE(Cell(&dialog, 0, 3), QStringLiteral("完了"));
    QCOMPARE(Cell(&dialog, 1, 3), QStringLiteral("中断"));
    QCOMPARE(Cell(&dialog, 2, 3), QStringLiteral("中断"));
    const QStringList records = LogRecords(EXECUTION_TYPE_CONFIG_EXPORT, dialog.LogFileName());
    // The first two records are the start and end of agent 3. The agents that were dropped get one
    // record each, in run order.
    QCOMPARE(records.mid(2), (QStringList{QStringLiteral("bからのCONFIGの取得を中止しました。"),
                                          QStringLiteral("aからのCONFIGの取得を中止しました。")}));
    QCOMPARE(AutoReports(QStringLiteral("cfg_export")).size(), 1);
    QCOMPARE(dialog.LogInfo().completedCount, QStringLiteral("1"));
    QCOMPARE(dialog.LogInfo().failedCount, QStringLiteral("0"));
    QCOMPARE(dialog.LogInfo().suspendedCount, QStringLiteral("2"));
    QCOMPARE(m_host->idleChanges, (QList<bool>{true, false}));
    // The bar also fills when a run is aborted, since the agents left over count as dealt with.
    QCOMPARE(Child<QProgressBar>(&dialog, "progressBar")->value(), 100);
}

void TestAgentsBatchConfig::cancelAfterLastAgentEndsOnce()
{
    m_host->agents = {Agent(1, QStringLiteral("PC"), QStringLiteral("a"))};
    m_host->AddDevices();
    const QString file = m_dir->filePath(QStringLiteral("a.conf"));
    QVERIFY(WriteFile(file, "a"));
    CTransferGate gate(m_host->facade, QStringLiteral("SetConfigFile"));
    gate.Arm();
    SlavesConfigApplyDialog dialog({{Mac(1), file, QString()}}, *m_host, nullptr);
    QVERIFY(gate.WaitEntered());
    m_dialogs.onExec = [&](QDialog *shown) {
        auto *cancel = qobject_cast<CancelMsgDialog *>(shown);
        // With a single agent nothing is left to drop, so the question is of type 1.
        if (!cancel || cancel->Type() != 1)
            return int(QDialog::Accepted);
        // The last agent reports while the question is open; Yes comes after.
        gate.Open();
        (void)QTest::qWaitFor([&] { return dialog.IsFinished(); }, 30000);
        // The run is over before this click, so Yes finds nothing to stop. The checks below make
        // sure that it does not end the run again: one pair of idle changes, one report, and the
        // agent completed, not suspended.
        QTimer::singleShot(0, cancel, [cancel] {
            QTest::mouseClick(cancel->findChild<QPushButton *>(QStringLiteral("pushButtonYes")), Qt::LeftButton);
        });
        return cancel->exec();
    };
    QTest::mouseClick(Child<QPushButton>(&dialog, "pushButtonCancel"), Qt::LeftButton);
    QCOMPARE(m_host->idleChanges, (QList<bool>{true, false}));
    QCOMPARE(AutoReports(QStringLiteral("cfg_import")).size(), 1);
    QCOMPARE(dialog.LogInfo().completedCount, QStringLiteral("1"));
    QCOMPARE(dialog.LogInfo().suspendedCount, QStringLiteral("0"));
    QCOMPARE(m_host->facade.count(QStringLiteral("SetConfigFile")), 1);
}

void TestAgentsBatchConfig::equalRoutesKeepTheirOrder()
{
    // Missing and misplaced agents all have the route "-": the re-sort after each
    // agent must neither repeat nor skip one.
    for (int i = 1; i <= 4; ++i)
        m_host->agents.append(Agent(i, QStringLiteral("-"), QStringLiteral("a%1").arg(i)));
    m_host->AddDevices();
    SlavesOperateDialog dialog(Operations(m_host->agents, m_dir->path()), *m_host, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.IsFinished(), 60000);
    // A sort that swapped equal rows between two agents would move one that is done into the place
    // of one that is waiting. Asked order and row order both have to stay 1 to 4.
    QCOMPARE(m_host->facade.macsOf(QStringLiteral("GetConfigFile")), (QList<QByteArray>{Mac(1), Mac(2), Mac(3), Mac(4)}));
    for (int row = 0; row < 4; ++row)
        QCOMPARE(Cell(&dialog, row, 1), QStringLiteral("a%1").arg(row + 1));
}

// ---- Step-1 dialogs ----

void TestAgentsBatchConfig::exportFolderChoice()
{
    ConfigSaveSelDirDialog dialog({Mac(1)}, *m_host, nullptr);
    dialog.show();
    auto *execute = Child<QPushButton>(&dialog, "pushButtonExecute");
    auto *field = Child<QLineEdit>(&dialog, "lineEditPath");
    QVERIFY(!execute->isEnabled());
    QVERIFY(field->text().isEmpty());
    // Long enough not to fit the field. The folder does not exist, which does not matter at this
    // step: it is only chosen and shown.
    const QString longFolder = m_dir->path() + QStringLiteral("/") + QString(120, QLatin1Char('d')) + QStringLiteral("/tail-end");
    m_dialogs.fileAnswers = QStringList{longFolder};
    QTest::mouseClick(Child<QPushButton>(&dialog, "pushButtonDirSelect"), Qt::LeftButton);
    QVERIFY(execute->isEnabled());
    // The path is shortened at its front, with an ellipsis (U+2026), because the end of a path is
    // what tells one folder from another. ChosenFolder() still has the full text.
    QVERIFY2(field->text().startsWith(QChar(0x2026)) && field->text().endsWith(QStringLiteral("tail-end")),
             qPrintable(field->text()));
    // A cancelled chooser keeps the folder.
    QTest::mouseClick(Child<QPushButton>(&dialog, "pushButtonDirSelect"), Qt::LeftButton);
    QVERIFY(execute->isEnabled());
    QCOMPARE(dialog.ChosenFolder(), longFolder);
    QVERIFY(m_dialogs.fileAsks.last().endsWith(longFolder)); // it starts in the chosen folder
    // Escape must not dismiss this dialog, although a QDialog would normally be rejected by it.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(dialog.isVisible());
}

void TestAgentsBatchConfig::exportExecuteMakesRunFolder()
{
    m_host->agents = {Agent(1, QStringLiteral("PC"), QStringLiteral("a")), Agent(2, QStringLiteral("PC-1"), QStringLiteral("b"))};
    m_host->AddDevices();
    // Agent 7 was marked but is not in the host's list. It still gets an operation, so there are
    // three of them, but no row in the run, so there are two files.
    ConfigSaveSelDirDialog dialog({Mac(2), Mac(1), Mac(7)}, *m_host, nullptr);
    m_dialogs.fileAnswers = QStringList{m_dir->path()};
    QTest::mouseClick(Child<QPushButton>(&dialog, "pushButtonDirSelect"), Qt::LeftButton);
    QString runClass;
    m_dialogs.onExec = [&](QDialog *run) {
        runClass = QString::fromLatin1(run->metaObject()->className());
        // The hook replaces exec(), so nothing else would wait for the run. Without this wait the
        // run dialog would be taken down in the middle of its transfers and the files would be
        // missing.
        auto *operate = qobject_cast<SlavesOperateDialog *>(run);
        if (operate)
            (void)QTest::qWaitFor([&] { return operate->IsFinished(); }, 30000);
        return int(QDialog::Accepted);
    };
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    QTest::mouseClick(Child<QPushButton>(&dialog, "pushButtonExecute"), Qt::LeftButton);
    // Polled, because the click returns before the run folder is made; the run dialog comes up
    // later from the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(runClass, QStringLiteral("SlavesOperateDialog"), 30000);
    QCOMPARE(accepted.size(), 1);
    const QStringList folders = QDir(m_dir->path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(folders.size(), 1);
    // The 14 digits are the time as yyyyMMddhhmmss, so each run gets a folder of its own below the
    // chosen one.
    QVERIFY2(QRegularExpression(QStringLiteral("^config_\\d{14}$")).match(folders.first()).hasMatch(), qPrintable(folders.first()));
    const QString runFolder = m_dir->path() + QLatin1Char('/') + folders.first();
    const QList<_SlavesOperate> operations = dialog.Operations();
    QCOMPARE(operations.size(), 3);
    // The operations keep the order in which the addresses were given, Mac(2) first; the run sorts
    // by route later. The listing of files below is sorted by name instead.
    QCOMPARE(operations.at(0).filePath, runFolder + QStringLiteral("/02_a0_de_00_00_02.conf"));
    QCOMPARE(operations.at(2).macAddress, Mac(7));
    QCOMPARE(QDir(runFolder).entryList(QDir::Files),
             (QStringList{QStringLiteral("02_a0_de_00_00_01.conf"), QStringLiteral("02_a0_de_00_00_02.conf")}));

    // A run folder that cannot be made (here below a file) runs nothing: a box says why.
    ConfigSaveSelDirDialog again({Mac(1)}, *m_host, nullptr);
    const QString blocked = m_dir->filePath(QStringLiteral("file-not-folder"));
    // A folder below a regular file cannot be made by any user, root included, so this works
    // without special rights.
    QVERIFY(WriteFile(blocked, "x"));
    m_dialogs.fileAnswers = QStringList{blocked};
    QTest::mouseClick(Child<QPushButton>(&again, "pushButtonDirSelect"), Qt::LeftButton);
    runClass.clear();
    m_dialogs.boxes.clear();
    QTest::mouseClick(Child<QPushButton>(&again, "pushButtonExecute"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.boxes.size(), 1, 30000);
    QVERIFY(runClass.isEmpty());
    QVERIFY(again.Operations().isEmpty());
}

void TestAgentsBatchConfig::exportRunFolderMadeOffTheWindowThread_data()
{
    QTest::addColumn<QString>("failing");
    QTest::newRow("none") << QStringLiteral("none");
    QTest::newRow("read-only folder") << QStringLiteral("read-only folder");
}

// Execute makes the run's folder on a worker: the window's thread makes no call on the
// chosen folder (one on a mount that stalls would stall the window); the run starts,
// or a box says why the folder is not there, when the worker is done.
void TestAgentsBatchConfig::exportRunFolderMadeOffTheWindowThread()
{
    QFETCH(QString, failing);
    m_host->agents = {Agent(1, QStringLiteral("PC"), QStringLiteral("a"))};
    m_host->AddDevices();
    const QString folder = m_dir->filePath(QStringLiteral("out"));
    QVERIFY(QDir().mkpath(folder));
    CFailingSave save(failing);
    // The second path only completes the call; what counts here is the folder, in which the run
    // folder is to be made.
    if (!save.Place(folder, folder + QStringLiteral("/x")))
        MESHLOOK_SKIP_NEEDS_ROOT("a read-only mount is made by root only");
    ConfigSaveSelDirDialog dialog({Mac(1)}, *m_host, nullptr);
    m_dialogs.fileAnswers = QStringList{folder};
    QTest::mouseClick(Child<QPushButton>(&dialog, "pushButtonDirSelect"), Qt::LeftButton);
    CThreadSyscalls trace;
    QStringList calls;
    bool ran = false;
    // The run's own records are not this step's: the trace ends where the run begins.
    m_dialogs.onExec = [&](QDialog *run) {
        calls = trace.Stop();
        ran = true;
        if (auto *operate = qobject_cast<SlavesOperateDialog *>(run))
            (void)QTest::qWaitFor([operate] { return operate->IsFinished(); }, 30000);
        return int(QDialog::Accepted);
    };
    // Started after the folder was chosen, so what the chooser did is not in the trace. The traced
    // thread is the test's own, which is also the window's.
    THREAD_SYSCALLS_START(trace, CThreadSyscalls::CurrentThread());
    // The folder's name holds the second in which it was made. The test does not know that second,
    // so it takes the time before the click and after the outcome and accepts either in the
    // message.
    const QString before = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    QTest::mouseClick(Child<QPushButton>(&dialog, "pushButtonExecute"), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(ran || !m_dialogs.boxes.isEmpty(), 30000);
    const QString after = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddhhmmss"));
    // When no run came up, the hook never stopped the trace, so it is stopped here.
    if (!ran)
        calls = trace.Stop();
    // Only calls on the chosen folder are this step's (the run dialog starts its own
    // records as it is made).
    calls = calls.filter(folder);
    QVERIFY2(calls.isEmpty(), qPrintable(QStringLiteral("the window's thread called: ") + calls.join(QLatin1Char('\n'))));
    // In the control row the run has to start, and exactly one folder has to be there, which shows
    // that the worker really did the work the window's thread was not seen doing.
    if (save.Fault() == EQvzSaveFault::kNone) {
        QVERIFY(ran);
        QVERIFY(m_dialogs.boxes.isEmpty());
        QCOMPARE(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(), 1);
        return;
    }
    QVERIFY(!ran);
    QCOMPARE(m_dialogs.boxes.size(), 1);
    const QString box = m_dialogs.boxes.first();
    const QString title = dialog.windowTitle() + QLatin1Char(':');
    QVERIFY2(box == title + save.UserText(folder + QStringLiteral("/config_") + before)
                 || box == title + save.UserText(folder + QStringLiteral("/config_") + after),
             qPrintable(box));
}

void TestAgentsBatchConfig::importOneFileNeedsOneModel()
{
    // The two agents differ in model, and a configuration belongs to one model, so the choice of
    // one file for all must be disabled for the pair and enabled for a single agent.
    m_host->agents = {Agent(1, QStringLiteral("PC"), QStringLiteral("a")),
                      Agent(2, QStringLiteral("PC-1"), QStringLiteral("b"), QStringLiteral("JXQ4610-8P"))};
    {
        ConfigApplySelFileDialog mixed({Mac(1), Mac(2)}, *m_host, nullptr);
        QVERIFY(!Child<QRadioButton>(&mixed, "radioButton_All")->isEnabled());
    }
    ConfigApplySelFileDialog same({Mac(1)}, *m_host, nullptr);
    QVERIFY(Child<QRadioButton>(&same, "radioButton_All")->isEnabled());
    Child<QRadioButton>(&same, "radioButton_All")->click();
    QCOMPARE(same.Mode(), int(SLAVES_CONFIG_APPLY_SEL_ALL));
    // Choosing the mode is not enough: Execute stays disabled until a file has been chosen for it.
    QVERIFY(!Child<QPushButton>(&same, "pushButtonExecute")->isEnabled());
    m_dialogs.fileAnswers = QStringList{QStringLiteral("/x/all.conf")};
    QTest::mouseClick(Child<QPushButton>(&same, "pushButtonFileSelAll"), Qt::LeftButton);
    QVERIFY(Child<QPushButton>(&same, "pushButtonExecute")->isEnabled());
    QCOMPARE(same.CreateFilePath(Mac(1)), QStringLiteral("/x/all.conf"));
}

void TestAgentsBatchConfig::importPerAgentChoices()
{
    m_host->agents = {Agent(1, QStringLiteral("PC"), QStringLiteral("a")), Agent(2, QStringLiteral("PC-1"), QStringLiteral("b"))};
    ConfigApplySelFileDialog dialog({Mac(1), Mac(2)}, *m_host, nullptr);
    dialog.show();
    auto *execute = Child<QPushButton>(&dialog, "pushButtonExecute");
    auto *table = Child<QTableWidget>(&dialog, "tableWidget_SlaveInfo");
    QCOMPARE(table->rowCount(), 2);
    // Each row has its own browse button, found by object name inside the widget of column 1. The
    // name is the same in all rows, so the search has to start at the row's cell.
    auto browse = [&](int row) {
        QTest::mouseClick(table->cellWidget(row, 1)->findChild<QPushButton *>(QStringLiteral("ConfigFileSelBtn")),
                          Qt::LeftButton);
    };
    QVERIFY(!execute->isEnabled());
    m_dialogs.fileAnswers = QStringList{QStringLiteral("/x/one.conf")};
    browse(0);
    // One of two agents has a file; Execute waits until both have one.
    QVERIFY(!execute->isEnabled());
    m_dialogs.fileAnswers = QStringList{QStringLiteral("/x/two.conf")};
    browse(1);
    QVERIFY(execute->isEnabled());
    // Cancelling an agent's chooser keeps its earlier file, and the chooser starts there.
    browse(0);
    // The queue of answers was empty, so the chooser came back cancelled, and that must not wipe
    // out the earlier choice.
    QCOMPARE(dialog.CreateFilePath(Mac(1)), QStringLiteral("/x/one.conf"));
    QVERIFY(m_dialogs.fileAsks.last().endsWith(QStringLiteral("/x/one.conf")));
    // To folder mode and back: the choices stay, Execute follows the mode at once.
    Child<QRadioButton>(&dialog, "radioButton_dir")->click();
    QCOMPARE(dialog.Mode(), int(SLAVES_CONFIG_APPLY_SEL_DIR));
    // Folder mode has no folder yet, so Execute is disabled although both agents have files of
    // their own. What counts is the current mode alone.
    QVERIFY(!execute->isEnabled());
    QVERIFY(!table->isEnabled());
    Child<QRadioButton>(&dialog, "radioButton_every")->click();
    QCOMPARE(dialog.Mode(), int(SLAVES_CONFIG_APPLY_SEL_EVERY));
    QVERIFY(execute->isEnabled());
    QCOMPARE(dialog.CreateFilePath(Mac(2)), QStringLiteral("/x/two.conf"));
}

void TestAgentsBatchConfig::importFolderSearch()
{
    const QString root = m_dir->path();
    QVERIFY(QDir().mkpath(root + QStringLiteral("/one/two")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/.hidden")));
    // Two levels down and in capitals: the search goes into subfolders and compares names without
    // regard to case, but returns the name as it is on the disk.
    QVERIFY(WriteFile(root + QStringLiteral("/one/two/02_A0_DE_00_00_01.CONF"), "deep"));
    // Mac(2) exists only inside a hidden folder and Mac(3) only as a hidden file. Neither may be
    // found.
    QVERIFY(WriteFile(root + QStringLiteral("/.hidden/02_a0_de_00_00_02.conf"), "hidden"));
    QVERIFY(WriteFile(root + QStringLiteral("/.02_a0_de_00_00_03.conf"), "hidden file"));
    // A link back up must not trap the walk.
    QVERIFY(QFile::link(root, root + QStringLiteral("/one/loop")));
    QCOMPARE(ConfigApplySelFileDialog::CreateFilePathRecursive(Mac(1), root),
             root + QStringLiteral("/one/two/02_A0_DE_00_00_01.CONF"));
    QVERIFY(ConfigApplySelFileDialog::CreateFilePathRecursive(Mac(2), root).isEmpty());
    QVERIFY(ConfigApplySelFileDialog::CreateFilePathRecursive(Mac(3), root).isEmpty());
    // An empty folder name finds nothing. Passed on to QDir it would mean the current directory,
    // and a file there could be taken by mistake.
    QVERIFY(ConfigApplySelFileDialog::CreateFilePathRecursive(Mac(1), QString()).isEmpty());
    // A FIFO of the name is no CONFIG file: the search passes it by (reading it would hang the run).
    QVERIFY(::mkfifo(QFile::encodeName(root + QStringLiteral("/02_a0_de_00_00_04.conf")).constData(), 0600) == 0);
    QVERIFY(ConfigApplySelFileDialog::CreateFilePathRecursive(Mac(4), root).isEmpty());
    // With the FIFO still at the top, the regular file one level down has to be found: passing the
    // FIFO by must not end the search.
    QVERIFY(WriteFile(root + QStringLiteral("/one/02_a0_de_00_00_04.conf"), "regular"));
    QCOMPARE(ConfigApplySelFileDialog::CreateFilePathRecursive(Mac(4), root),
             root + QStringLiteral("/one/02_a0_de_00_00_04.conf"));
}

void TestAgentsBatchConfig::importFolderSearchedOnceOffTheWindow()
{
    m_host->agents = {Agent(1, QStringLiteral("PC"), QStringLiteral("a")), Agent(2, QStringLiteral("PC-1"), QStringLiteral("b")),
                      Agent(3, QStringLiteral("PC-2"), QStringLiteral("c"))};
    m_host->AddDevices();
    // A folder of many entries, the agents' files below them all.
    const QString root = m_dir->filePath(QStringLiteral("site"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/many")));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/z/deep")));
    // Many entries that do not match make a search in the click itself, or one for each agent, a
    // real cost.
    for (int i = 0; i < 2000; ++i)
        QVERIFY(WriteFile(root + QStringLiteral("/many/other_%1.conf").arg(i), QByteArray()));
    QStringList files;
    for (int last = 1; last <= 3; ++last) {
        files.append(root + QStringLiteral("/z/deep/02_A0_DE_00_00_0%1.conf").arg(last));
        QVERIFY(WriteFile(files.last(), "config " + QByteArray::number(last)));
    }
    ConfigApplySelFileDialog dialog({Mac(1), Mac(2), Mac(3)}, *m_host, nullptr);
    Child<QRadioButton>(&dialog, "radioButton_dir")->click();
    m_dialogs.fileAnswers = QStringList{root};
    QTest::mouseClick(Child<QPushButton>(&dialog, "pushButtonFileSelDir"), Qt::LeftButton);
    int runs = 0;
    m_dialogs.onExec = [&](QDialog *run) {
        ++runs;
        if (auto *apply = qobject_cast<SlavesConfigApplyDialog *>(run))
            (void)QTest::qWaitFor([&] { return apply->IsFinished(); }, 30000);
        return int(QDialog::Accepted);
    };
    // Made after the folder was chosen, so opens by the chooser step are not counted, and before
    // Execute, so that the search is seen from its beginning.
    CFolderOpens opens(root);
    QVERIFY(opens.Watching());
    auto *execute = Child<QPushButton>(&dialog, "pushButtonExecute");
    QTest::mouseClick(execute, Qt::LeftButton);
    // The click only hands the search to a worker; the window turns until it is back.
    QCOMPARE(runs, 0);
    // Execute is disabled while the search is under way, so that a second click cannot start
    // another one.
    QVERIFY(!execute->isEnabled());
    QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 30000);
    // One walk for the three agents.
    QCOMPARE(opens.Count(), 1);
    QCOMPARE(dialog.RunList().size(), 3);
    // The run list follows the order of the marked agents, whatever order the walk met their files
    // in.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(dialog.RunList().at(i).filePath, files.at(i));
    QCOMPARE(m_host->facade.count(QStringLiteral("SetConfigFile")), 3);
    QVERIFY(m_dialogs.boxes.isEmpty());
}

void TestAgentsBatchConfig::importMissingFilesListed()
{
    m_host->agents = {Agent(1, QStringLiteral("PC"), QStringLiteral("labelled")), Agent(2, QStringLiteral("PC-1"), QString())};
    m_host->AddDevices();
    QVERIFY(WriteFile(m_dir->filePath(QStringLiteral("02_a0_de_00_00_01.conf")), "one"));
    ConfigApplySelFileDialog dialog({Mac(1), Mac(2)}, *m_host, nullptr);
    Child<QRadioButton>(&dialog, "radioButton_dir")->click();
    m_dialogs.fileAnswers = QStringList{m_dir->path()};
    QTest::mouseClick(Child<QPushButton>(&dialog, "pushButtonFileSelDir"), Qt::LeftButton);
    int runs = 0;
    bool runDialogKnown = false;
    m_dialogs.onExec = [&](QDialog *run) {
        ++runs;
        auto *apply = qobject_cast<SlavesConfigApplyDialog *>(run);
        if (apply) {
            // Checked from inside the run, as the dialog knows its run dialog only while that one
            // is up; after the run the pointer has to be null again.
            runDialogKnown = dialog.RunDialog() == apply;
            (void)QTest::qWaitFor([&] { return apply->IsFinished(); }, 30000);
        }
        return int(QDialog::Accepted);
    };
    QTest::mouseClick(Child<QPushButton>(&dialog, "pushButtonExecute"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(m_dialogs.boxes.size(), 1, 30000);
    QCOMPARE(runs, 0);
    QVERIFY2(m_dialogs.boxes.first().startsWith(QStringLiteral("CONFIGのインポート:")), qPrintable(m_dialogs.boxes.first()));
    // Agent 2 has no label and so appears by its system name, with the file name that was looked
    // for. Agent 1, whose file was found, is not mentioned.
    QVERIFY2(m_dialogs.boxes.first().endsWith(QStringLiteral("sys-2 (02_a0_de_00_00_02.conf)")), qPrintable(m_dialogs.boxes.first()));
    QVERIFY(!m_dialogs.boxes.first().contains(QStringLiteral("labelled")));
    // The list holds both agents even though the run was refused. The second try must build it
    // anew: were it added to, there would be four entries.
    QCOMPARE(dialog.RunList().size(), 2);

    // Once the file is there, Execute runs with one entry per agent.
    QVERIFY(WriteFile(m_dir->filePath(QStringLiteral("02_a0_de_00_00_02.conf")), "two"));
    // Execute comes back once the box has been dealt with, so the user can add the file and try
    // again without choosing the folder a second time.
    QTRY_VERIFY(Child<QPushButton>(&dialog, "pushButtonExecute")->isEnabled());
    QTest::mouseClick(Child<QPushButton>(&dialog, "pushButtonExecute"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(runs, 1, 30000);
    QVERIFY(runDialogKnown);
    QCOMPARE(dialog.RunList().size(), 2);
    QVERIFY(!dialog.RunDialog());
    QCOMPARE(m_host->facade.count(QStringLiteral("SetConfigFile")), 2);
}

void TestAgentsBatchConfig::scriptedFolderChooserAnswersFromTheFileQueue()
{
    // A harness answers the folder chooser like a file dialog, and sees it asked.
    QList<QJsonObject> lines;
    CQvzScriptedUserDialogs scripted([&lines](const QJsonObject &line) { lines.append(line); });
    scripted.QueueFileAnswer(QStringLiteral("/picked"));
    QCOMPARE(scripted.GetExistingDirectory(nullptr, QStringLiteral("where"), QStringLiteral("/start")), QStringLiteral("/picked"));
    // The one queued answer is used up, so the second call comes back empty, the same as a chooser
    // the user cancelled.
    QCOMPARE(scripted.GetExistingDirectory(nullptr, QStringLiteral("where"), QStringLiteral("/start")), QString());
    // A cancelled chooser is reported too, with an empty path.
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0).value(QStringLiteral("event")).toString(), QStringLiteral("file"));
    QCOMPARE(lines.at(0).value(QStringLiteral("path")).toString(), QStringLiteral("/picked"));
    QCOMPARE(lines.at(1).value(QStringLiteral("path")).toString(), QString());
}

// ---- Screenshots ----

void TestAgentsBatchConfig::screenshots()
{
    m_host->agents = {Agent(1, QStringLiteral("PC"), QStringLiteral("Rack 1")), Agent(2, QStringLiteral("PC-1"), QString()),
                      Agent(3, QStringLiteral("PC-1-3"), QStringLiteral("Stage left"), QStringLiteral("JXQ4610-8P"))};
    m_host->AddDevices();
    // A failed check in here leaves just this lambda. The test is marked as failed, but it goes on
    // and the remaining pictures are still tried.
    const auto shoot = [](QWidget *widget, const QString &name) {
        widget->show();
        // Grabbing waits for the window to be on the screen, so that the picture has its final
        // layout.
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        QVERIFY(widget->grab().save(Artefacts() + QStringLiteral("/%1.png").arg(name)));
    };
    {
        ConfigApplySelFileDialog dialog({Mac(1), Mac(2), Mac(3)}, *m_host, nullptr);
        m_dialogs.fileAnswers = QStringList{QStringLiteral("/home/user/configs/site-a/02_a0_de_00_00_01.conf")};
        dialog.show();
        auto *table = Child<QTableWidget>(&dialog, "tableWidget_SlaveInfo");
        QTest::mouseClick(table->cellWidget(0, 1)->findChild<QPushButton *>(QStringLiteral("ConfigFileSelBtn")), Qt::LeftButton);
        shoot(&dialog, QStringLiteral("config_apply_sel_file_dialog"));
    }
    {
        ConfigSaveSelDirDialog dialog({Mac(1)}, *m_host, nullptr);
        m_dialogs.fileAnswers = QStringList{QStringLiteral("/home/user/Documents/exports")};
        QTest::mouseClick(Child<QPushButton>(&dialog, "pushButtonDirSelect"), Qt::LeftButton);
        shoot(&dialog, QStringLiteral("config_save_sel_dir_dialog"));
    }
    {
        // Running: the first agent sits in its transfer.
        CTransferGate gate(m_host->facade, QStringLiteral("GetConfigFile"));
        gate.Arm();
        SlavesOperateDialog dialog(Operations(m_host->agents, m_dir->path()), *m_host, nullptr);
        QVERIFY(gate.WaitEntered());
        // The first agent is let through and the second is held, so the picture shows one finished
        // row and one in work. The check of ProcessedCount() makes sure the window has taken in
        // the first result.
        gate.Release();
        QVERIFY(gate.WaitEntered());
        QTRY_COMPARE_WITH_TIMEOUT(dialog.ProcessedCount(), 1, 30000);
        shoot(&dialog, QStringLiteral("slaves_operate_dialog_running"));
        gate.Open();
        QTRY_VERIFY_WITH_TIMEOUT(dialog.IsFinished(), 30000);
        // The gate ends with this block, but the facade lives on with a hook that points to it.
        // Without this line the transfers of the next block would run into a gate that is gone.
        m_host->facade.SetOnCall(nullptr);
    }
    {
        // A failure: the notice and the two-line cell.
        m_host->facade.ScriptTransferResult(QStringLiteral("SetConfigFile"), 0x50000002u, SWITCH_RESULT_NO_CONFIG);
        const QString file = m_dir->filePath(QStringLiteral("a.conf"));
        QVERIFY(WriteFile(file, "a"));
        // The two agents differ in model, which the run itself does not mind; it is the dialog
        // before it that asks for one model. Both fail through the same script.
        SlavesConfigApplyDialog dialog({{Mac(1), file, QString()}, {Mac(3), file, QString()}}, *m_host, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(dialog.IsFinished(), 30000);
        shoot(&dialog, QStringLiteral("slaves_config_apply_dialog_failure"));
        // Takes the scripted failure away so that it does not reach later transfers.
        m_host->facade.ClearTransferResults();
    }
    {
        // Aborted: the rest marked, the summary of an abort.
        CTransferGate gate(m_host->facade, QStringLiteral("GetConfigFile"));
        gate.Arm();
        SlavesOperateDialog dialog(Operations(m_host->agents, m_dir->path()), *m_host, nullptr);
        QVERIFY(gate.WaitEntered());
        m_dialogs.onExec = [&](QDialog *shown) {
            auto *cancel = qobject_cast<CancelMsgDialog *>(shown);
            if (cancel && cancel->Type() == 2) {
                // Photographed while the gate still holds the worker, so the run behind the
                // question is really in progress. The gate is opened afterwards, and the worker's
                // end is awaited before the question is answered.
                shoot(cancel, QStringLiteral("slaves_operate_dialog_cancel_question"));
                gate.Open();
                (void)QTest::qWaitFor([&] { return !m_host->state.GetSlavesOperateRunning(); }, 30000);
            }
            return int(QDialog::Accepted);
        };
        QTest::mouseClick(Child<QPushButton>(&dialog, "pushButtonCancel"), Qt::LeftButton);
        QVERIFY(dialog.IsFinished());
        shoot(&dialog, QStringLiteral("slaves_operate_dialog_aborted"));
    }
}

// With the English file loaded the batch CONFIG dialogs say everything in English,
// their tables too.
void TestAgentsBatchConfig::englishScreenshots()
{
    // Installed before any dialog is built, since the dialogs take their texts as they are made,
    // and kept to the end of the test: a QTranslator that is destroyed is removed from the
    // application.
    const std::unique_ptr<QTranslator> english = EnglishTexts::Install();
    QVERIFY(english);
    m_host->agents = {Agent(1, QStringLiteral("PC"), QStringLiteral("Rack 1")), Agent(2, QStringLiteral("PC-1"), QString()),
                      Agent(3, QStringLiteral("PC-1-3"), QStringLiteral("Stage left"), QStringLiteral("JXQ4610-8P"))};
    m_host->AddDevices();
    const auto shoot = [](QWidget *widget, const QString &name) {
        widget->show();
        QVERIFY(QTest::qWaitForWindowExposed(widget));
        QStringList left = EnglishTexts::JapaneseLeft(widget);
        // Table cells and headers are items, not widgets, so a search through the widgets alone
        // could miss their texts. They are gone through one by one, with a null check for cells
        // and headers that have no item.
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
        // The message lists the texts found together with the name of the picture, so one failure
        // shows all that is left to translate in that dialog.
        QVERIFY2(left.isEmpty(), qPrintable(name + QLatin1String(": ") + left.join(QLatin1Char('\n'))));
        // The ending _en keeps these pictures from overwriting those of screenshots(), which uses
        // the same names and the same folder.
        QVERIFY(widget->grab().save(Artefacts() + QStringLiteral("/%1_en.png").arg(name)));
    };
    {
        ConfigApplySelFileDialog dialog({Mac(1), Mac(2), Mac(3)}, *m_host, nullptr);
        m_dialogs.fileAnswers = QStringList{QStringLiteral("/home/user/configs/site-a/02_a0_de_00_00_01.conf")};
        dialog.show();
        auto *table = Child<QTableWidget>(&dialog, "tableWidget_SlaveInfo");
        QTest::mouseClick(table->cellWidget(0, 1)->findChild<QPushButton *>(QStringLiteral("ConfigFileSelBtn")), Qt::LeftButton);
        shoot(&dialog, QStringLiteral("config_apply_sel_file_dialog"));
    }
    {
        ConfigSaveSelDirDialog dialog({Mac(1)}, *m_host, nullptr);
        m_dialogs.fileAnswers = QStringList{QStringLiteral("/home/user/Documents/exports")};
        QTest::mouseClick(Child<QPushButton>(&dialog, "pushButtonDirSelect"), Qt::LeftButton);
        shoot(&dialog, QStringLiteral("config_save_sel_dir_dialog"));
    }
    {
        SlavesOperateDialog dialog(Operations(m_host->agents, m_dir->path()), *m_host, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(dialog.IsFinished(), 30000);
        shoot(&dialog, QStringLiteral("slaves_operate_dialog_ended"));
    }
    {
        // The failure brings the reason's text into the table and the notice into view, so those
        // are checked for English as well.
        m_host->facade.ScriptTransferResult(QStringLiteral("SetConfigFile"), 0x50000002u, SWITCH_RESULT_NO_CONFIG);
        const QString file = m_dir->filePath(QStringLiteral("a.conf"));
        QVERIFY(WriteFile(file, "a"));
        SlavesConfigApplyDialog dialog({{Mac(1), file, QString()}, {Mac(3), file, QString()}}, *m_host, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(dialog.IsFinished(), 30000);
        shoot(&dialog, QStringLiteral("slaves_config_apply_dialog_failure"));
        m_host->facade.ClearTransferResults();
    }
}

// Provides a main that creates a QApplication, which widgets need, before the test object is
// built.
QTEST_MAIN(TestAgentsBatchConfig)
#include "tst_agents_batch_config.moc"
