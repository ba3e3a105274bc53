// The end of a batch firmware run offscreen against the fake facade: an abort at
// every point of the pass (during a transfer, after the transfers while the worker
// is held by the question, during the revision confirmation, with an agent already
// on the file's revision) ends the run once with a result for every agent; and the
// transfer counts, taking the window's road (the batch launch), reach the table
// before the status that ends the transfer.

#include "BatchFwHarness.h"

#include "agents/BatchLaunch.h"
#include "agents/CancelMsgDialog.h"
#include "agents/SlavesFwupDialog.h"
#include "common/QvzSaveQueue.h"
#include "common/CStringResorceCommon.h"
#include "common/QvzFolders.h"
#include "common/QvzTiming.h"
#include "resources/MeshlookResources.h"
#include "support/FakeNetworkController.h"
#include "support/OwnTestHome.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include "common/QvzWindowWait.h"
#include "support/WindowGap.h"

#include <atomic>
#include <thread>

namespace {

const QString kOld = QStringLiteral("Rev.1.00.00");
const QString kNew = QStringLiteral("Rev.1.02.03");

QString Artefacts()
{
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR) + QStringLiteral("/artefacts");
    QDir().mkpath(folder);
    return folder;
}

QString CellText(QTableWidget *table, int row, int column)
{
    QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

QString ReadText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The step-1 dialog as the batch launch sees it: it hands the counts to the run dialog.
class CRunSink : public QDialog, public IQvzBatchProgressSink
{
public:
    SlavesFwupDialog *run = nullptr;
    void SetMaxReplyCount(int count) override
    {
        if (run)
            run->SetMaxReplyCount(count);
    }
    void SetReplyCount(int count, const QByteArray &mac) override
    {
        if (run)
            run->SetReplyCount(count, mac);
    }
};

class CSinkLaunchHost : public IQvzBatchLaunchHost
{
public:
    QList<QByteArray> marked;
    QList<QByteArray> CheckedAgentMacs(int) override { return marked; }
    QWidget *LaunchParent() override { return nullptr; }
    QDialog *CreateBatchDialog(EQvzBatchKind, const QList<QByteArray> &, QWidget *) override { return new CRunSink; }
    SlaveSettingDialog *CurrentSettingDialog() override { return nullptr; }
};

} // namespace

class TestAgentsFwupRun : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void abortEndsTheRun_data();
    void abortEndsTheRun();
    void transferCountsLandBeforeTheStatus();
    void dialogGoesWithoutWaitingForItsWorker();

private:
    // Agents 1..3 on kOld (routes PC-1, PC-1-2, PC-3: rows agent 3, 2, 1); agent 3
    // already on the file's revision when `appliedFirst`.
    void AddAgents(bool appliedFirst);
    QList<_SlavesOperate> Operations(int n);
    void HoldTransfers();
    void Let(int n) { m_permits.fetch_add(n); }
    void Release() { m_permits.store(1 << 20); }
    struct CReleaseOnExit {
        TestAgentsFwupRun *test;
        ~CReleaseOnExit() { test->Release(); }
    };
    QTableWidget *Table(QWidget *dialog) { return dialog->findChild<QTableWidget *>(QStringLiteral("tableWidget_SlaveInfo")); }
    QPushButton *Button(QWidget *dialog, const char *name)
    {
        return dialog->findChild<QPushButton *>(QString::fromLatin1(name));
    }

    QTemporaryDir m_dir;
    QString m_image;
    FakeNetworkController m_facade;
    std::unique_ptr<CFakeBatchFwHost> m_host;
    CBatchFwDialogs m_dialogs;
    std::atomic<int> m_permits{1 << 20};
};

void TestAgentsFwupRun::initTestCase()
{
    QVERIFY(m_dir.isValid());
    OwnTestHome::Enter();
    QVZCMN_RegisterCatalogueTypes();
    InitMeshlookResources();
    // Confirmation rounds of 100 ms; its limit 30 s, never reached here.
    QvzTiming::SetScalePercent(10);
    const QString path = m_dir.filePath(QStringLiteral("fw.bin"));
    QFile file(path);
    const QByteArray bytes = FwTestImage(MODELNAME_JXQ4710_8G, FwTestBinaryRevision(1, 2, 3, 0));
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
    m_image = path;
}

void TestAgentsFwupRun::init()
{
    m_facade.ClearFailures();
    m_facade.clearCalls();
    m_facade.SetOnCall(nullptr);
    Release();
    m_host = std::make_unique<CFakeBatchFwHost>();
    m_host->facade = &m_facade;
    m_dialogs = CBatchFwDialogs();
    SetQvzUserDialogs(&m_dialogs);
    QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)).removeRecursively();
}

void TestAgentsFwupRun::cleanup()
{
    Release();
    m_facade.SetOnCall(nullptr);
    SetQvzUserDialogs(nullptr);
    QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)).removeRecursively();
}

void TestAgentsFwupRun::AddAgents(bool appliedFirst)
{
    for (int i = 1; i <= 3; ++i) {
        const QByteArray mac = FwTestMac(i);
        m_host->Add(mac, i == 2 ? QStringLiteral("PC-1-2") : QStringLiteral("PC-%1").arg(i),
                    QStringLiteral("JXQ4700-8G"), QStringLiteral("sw-%1").arg(i));
        m_host->revisions.insert(mac, (appliedFirst && i == 3) ? kNew : kOld);
        // The switches keep reporting the old revision: a confirmation never ends by itself.
        FakeNetworkController::Device device;
        device.revision = kOld.toUtf8();
        m_facade.SetDevice(mac, device);
    }
}

QList<_SlavesOperate> TestAgentsFwupRun::Operations(int n)
{
    QList<_SlavesOperate> operations;
    for (int i = 1; i <= n; ++i)
        operations.append({FwTestMac(i), m_image, kNew});
    return operations;
}

void TestAgentsFwupRun::HoldTransfers()
{
    m_permits.store(0);
    m_facade.SetOnCall([this](const QString &call) {
        if (call != QLatin1String("ExecuteFwUpdate"))
            return;
        for (int i = 0; i < 120000; ++i) {
            int permits = m_permits.load();
            if (permits > 0 && m_permits.compare_exchange_weak(permits, permits - 1))
                return;
            QThread::msleep(1);
        }
    });
}

void TestAgentsFwupRun::abortEndsTheRun_data()
{
    // `point`: where Yes is answered. "transfer 1" and "transfer 2": while that
    // transfer runs; "transferred": after the pass has transferred every agent, the
    // worker held by the open question; "confirming": while the revisions are read.
    QTest::addColumn<QString>("point");
    QTest::addColumn<bool>("appliedFirst");
    QTest::addColumn<QStringList>("results"); // column 4 of the rows, in route order
    QTest::addColumn<QList<int>>("counts");   // completed, transfer only, failed, not executed, aborted

    const QString sent = QStringLiteral("転送完了");
    const QString aborted = QStringLiteral("中断");
    const QString skipped = QStringLiteral("未実施");
    using L = QList<int>;
    QTest::newRow("during the first transfer") << "transfer 1" << false << QStringList{sent, aborted, aborted}
                                               << L{0, 1, 0, 0, 2};
    QTest::newRow("during the first transfer, one already applied")
        << "transfer 1" << true << QStringList{skipped, sent, aborted} << L{0, 1, 0, 1, 1};
    QTest::newRow("during the second transfer") << "transfer 2" << false << QStringList{sent, sent, aborted}
                                                << L{0, 2, 0, 0, 1};
    QTest::newRow("after the transfers") << "transferred" << false << QStringList{sent, sent, sent}
                                         << L{0, 3, 0, 0, 0};
    QTest::newRow("after the transfers, one already applied")
        << "transferred" << true << QStringList{skipped, sent, sent} << L{0, 2, 0, 1, 0};
    QTest::newRow("during the confirmation") << "confirming" << false << QStringList{sent, sent, sent}
                                             << L{0, 3, 0, 0, 0};
}

void TestAgentsFwupRun::abortEndsTheRun()
{
    QFETCH(QString, point);
    QFETCH(bool, appliedFirst);
    QFETCH(QStringList, results);
    QFETCH(QList<int>, counts);

    AddAgents(appliedFirst);
    if (point != QLatin1String("confirming"))
        HoldTransfers();
    SlavesFwupDialog run(Operations(3), *m_host, nullptr);
    CReleaseOnExit release{this};
    run.show();
    QTableWidget *table = Table(&run);
    auto question = [&run, this]() -> CancelMsgDialog * {
        Button(&run, "pushButtonCancel")->click();
        CancelMsgDialog *cancel = run.CurrentCancelDialog();
        return (cancel && QTest::qWaitForWindowExposed(cancel)) ? cancel : nullptr;
    };
    CancelMsgDialog *cancel = nullptr;
    if (point == QLatin1String("confirming")) {
        QTRY_COMPARE_WITH_TIMEOUT(CellText(table, 2, 4), QStringLiteral("リビジョン確認中"), 30000);
        cancel = question();
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(m_facade.count(QStringLiteral("ExecuteFwUpdate")) == 1, 30000);
        if (point == QLatin1String("transfer 2")) {
            Let(1);
            QTRY_VERIFY_WITH_TIMEOUT(m_facade.count(QStringLiteral("ExecuteFwUpdate")) == 2, 30000);
        }
        cancel = question();
        if (point == QLatin1String("transferred")) {
            // The pass under way still transfers every agent; then the worker is held.
            Release();
            QTRY_COMPARE_WITH_TIMEOUT(CellText(table, 2, 4), QStringLiteral("転送完了"), 30000);
            QCOMPARE(CellText(table, 1, 4), QStringLiteral("転送完了"));
        }
    }
    QVERIFY(cancel);
    cancel->findChild<QPushButton *>(QStringLiteral("pushButtonYes"))->click();
    Release();

    QTRY_VERIFY_WITH_TIMEOUT(run.IsRunEnded(), 30000);
    QTRY_VERIFY_WITH_TIMEOUT(!run.IsWorkerRunning(), 30000);
    QTRY_COMPARE(cancel->findChild<QLabel *>(QStringLiteral("label_detail"))->text(),
                 QStringLiteral("ファームウェア更新を中断しました。"));
    QVERIFY(cancel->findChild<QPushButton *>(QStringLiteral("pushButtonOK"))->isVisible());
    for (int r = 0; r < 3; ++r)
        QCOMPARE(CellText(table, r, 4), results.at(r));
    if (appliedFirst)
        QCOMPARE(CellText(table, 0, 3),
                 CStringResorceCommon::getMsgString(QVariant::fromValue(FWUP_MSG_ALREADY_APPLIED), kNew));
    // Every agent has its final status; none was moved twice to its end.
    for (const _FwupDispInfo &agent : run.DispInfoList())
        QVERIFY2(QvzFwupFinal(agent.status) || agent.status == SLAVES_FWUP_ABORTED
                     || agent.status == SLAVES_FWUP_ABORTED_IN_CHECK,
                 qPrintable(QString::number(agent.status)));
    const QString summary =
        CStringResorceCommon::getMsgString(QVariant::fromValue(FWUP_MSG_SUMMARY_INTERRUPTED), QString::number(counts[0]),
                                           QString::number(counts[1]), QString::number(counts[2]),
                                           QString::number(counts[3]), QString::number(counts[4]));
    QCOMPARE(run.findChild<QLabel *>(QStringLiteral("label_doing"))->text(), summary);
    QCOMPARE(run.findChild<QProgressBar *>(QStringLiteral("progressBar"))->value(), 100);
    QVERIFY(run.findChild<QLabel *>(QStringLiteral("OnlyTransferLabel_Text"))->isVisible());
    QVERIFY(Button(&run, "pushButtonOK")->isVisible());
    QVERIFY(!Button(&run, "pushButtonCancel")->isVisible());
    QCOMPARE(table->horizontalHeaderItem(4)->text(), QStringLiteral("実行結果"));
    // The monitoring is released once, the report written once.
    QCOMPARE(m_host->idle, (QStringList{"hold", "release"}));
    QTRY_VERIFY_WITH_TIMEOUT(CQvzSaveQueue::Shared().Idle(), 30000);
    const QString folder = QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_RESULT) + QStringLiteral("/revup");
    const QStringList reports = QDir(folder).entryList(QDir::Files);
    QCOMPARE(reports.size(), 1);
    const QString report = ReadText(folder + QLatin1Char('/') + reports.first()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QVERIFY(report.contains(QStringLiteral("\n転送のみ完了,%1\n").arg(counts[1])));
    QVERIFY(report.contains(QStringLiteral("\n中断,%1\n").arg(counts[4])));
    for (int r = 0; r < 3; ++r)
        QVERIFY(report.contains(QStringLiteral("\n%1,%2,").arg(results.at(r), CellText(table, r, 0))));
    if (QTest::currentDataTag() == QByteArray("after the transfers, one already applied")) {
        QVERIFY(run.grab().save(Artefacts() + QStringLiteral("/slaves_fwup_dialog_aborted_after_transfers.png")));
        QVERIFY(cancel->grab().save(Artefacts() + QStringLiteral("/slaves_fwup_dialog_aborted_after_transfers_question.png")));
    }
    cancel->findChild<QPushButton *>(QStringLiteral("pushButtonOK"))->click();
    QTRY_VERIFY(!cancel->isVisible());
    QVERIFY(run.close());
}

// The run's dialog taken down while its worker is inside a transfer (as its owner
// does at the program's end): the window's loop keeps turning, the worker ends its
// transfer alone and reports to nobody, and it is gone once it has ended.
void TestAgentsFwupRun::dialogGoesWithoutWaitingForItsWorker()
{
    static constexpr int kTransferHeldMs = 3000;
    AddAgents(false);
    std::atomic<QThread *> workerThread{nullptr};
    std::atomic<bool> released{false};
    m_facade.SetOnCall([&](const QString &call) {
        if (call != QLatin1String("ExecuteFwUpdate"))
            return;
        workerThread = QThread::currentThread();
        while (!released.load())
            QThread::msleep(1);
    });
    auto *run = new SlavesFwupDialog(Operations(2), *m_host, nullptr);
    run->show();
    QTRY_VERIFY_WITH_TIMEOUT(workerThread.load() != nullptr, 30000);
    const QPointer<QThread> worker(workerThread.load());
    // Lets the transfer end after a while, from a thread of its own: a window that
    // waits for the worker turns no event meanwhile.
    std::thread releaser([&released] {
        std::this_thread::sleep_for(std::chrono::milliseconds(kTransferHeldMs));
        released = true;
    });
    CWindowGap gap;
    const int reports = QvzWindowWait::ReportCount();
    gap.Restart();
    delete run;
    QTest::qWait(50);
    const QStringList heldUp = gap.HeldUp();
    releaser.join();
    QVERIFY2(heldUp.isEmpty(), qPrintable(heldUp.join(QStringLiteral("; "))));
    QCOMPARE(QvzWindowWait::ReportCount(), reports);
    // The worker left after the transfer under way: one transfer, and it is gone.
    QTRY_VERIFY_WITH_TIMEOUT(worker.isNull(), 30000);
    QCOMPARE(m_facade.count(QStringLiteral("ExecuteFwUpdate")), 1);
}

void TestAgentsFwupRun::transferCountsLandBeforeTheStatus()
{
    AddAgents(false);
    CSinkLaunchHost launchHost;
    launchHost.marked = {FwTestMac(1), FwTestMac(2)};
    CBatchLaunch launch(launchHost);
    // The transfer code reports on the worker's thread while it transfers: a total of
    // four, then each of them. The run goes farthest out first: agent 2 (PC-1-2), then 1.
    std::atomic<int> turn{0};
    m_facade.SetOnCall([&launch, &turn](const QString &call) {
        if (call != QLatin1String("ExecuteFwUpdate"))
            return;
        launch.SetFwMaxReplyCount(4);
        const QByteArray mac = turn.fetch_add(1) == 0 ? FwTestMac(2) : FwTestMac(1);
        for (int i = 1; i <= 4; ++i)
            launch.SetFwReplyCount(i, reinterpret_cast<const unsigned char *>(mac.constData()));
    });

    QStringList texts;      // column 4 as it changes
    QList<int> barsAtSent;  // the bar when an agent's cell turns to the end of its transfer
    bool ended = false;
    m_dialogs.onExec = [&](QDialog *opened) -> int {
        auto *sink = dynamic_cast<CRunSink *>(opened);
        if (!sink)
            return QDialog::Rejected;
        // No confirmation: the end of a transfer is the agent's final status.
        SlavesFwupDialog run(Operations(2), *m_host, nullptr, false);
        QTableWidget *table = Table(&run);
        auto *bar = run.findChild<QProgressBar *>(QStringLiteral("progressBar"));
        connect(table, &QTableWidget::itemChanged, &run, [&](QTableWidgetItem *item) {
            if (item->column() != 4)
                return;
            texts.append(item->text());
            if (item->text() == QStringLiteral("転送完了"))
                barsAtSent.append(bar->value());
        });
        sink->run = &run;
        run.show();
        ended = QTest::qWaitFor([&run] { return run.IsRunEnded() && !run.IsWorkerRunning(); }, 60000);
        // Whatever of the counts is still on its way lands now.
        ended = ended && QTest::qWaitFor([&launch] {
            return launch.LastReplyCount(EQvzBatchKind::FirmwareUpdate) == 4;
        }, 30000);
        QCoreApplication::sendPostedEvents();
        sink->run = nullptr;
        return QDialog::Accepted;
    };
    launch.Launch(EQvzBatchKind::FirmwareUpdate);

    QVERIFY(ended);
    // Two agents: a half share of 25 per transfer, filled by its four counts before
    // the status; the status then adds the agent's other half.
    QCOMPARE(barsAtSent, (QList<int>{25, 75}));
    // Each row: transferring, its percentages, then the end of the transfer, last.
    const QStringList expectedRow{QStringLiteral("ファイル転送中\n(0%)"), QStringLiteral("ファイル転送中\n(25%)"),
                                  QStringLiteral("ファイル転送中\n(50%)"), QStringLiteral("ファイル転送中\n(75%)"),
                                  QStringLiteral("ファイル転送中\n(100%)"), QStringLiteral("転送完了")};
    QCOMPARE(texts, expectedRow + expectedRow);
}

QTEST_MAIN(TestAgentsFwupRun)
#include "tst_agents_fwup_run.moc"
