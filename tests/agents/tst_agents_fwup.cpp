// The batch firmware worker as a state table against the fake facade: the statuses
// each agent goes through (already applied, unknown revisions, failures, the
// revision confirmation and its limit, scaled through the timing table), one
// transfer at a time, the pause of the first pass, and a stop in each status.

#include "BatchFwHarness.h"

#include "agents/FwHeaderCheck.h"
#include "agents/FwupThread.h"
#include "common/CStringResorceCommon.h"
#include "common/QvzTiming.h"
#include "support/FakeNetworkController.h"
#include "support/FifoTrap.h"

#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <functional>

namespace {

const QString kOld = QStringLiteral("Rev.1.00.00");
const QString kNew = QStringLiteral("Rev.1.02.03");

} // namespace

// Stands in for the run dialog: stores each status in the shared list, as the
// dialog's slot does, and records the statuses and the abort-complete.
class CRunRecorder : public QObject
{
    Q_OBJECT

public:
    std::shared_ptr<FwupDispList> list = std::make_shared<FwupDispList>();
    QList<QPair<QByteArray, int>> seen; // in order
    std::atomic<int> abortCompletes{0};
    std::function<void(const QByteArray &, SLAVES_FWUPDATE_STATUS)> onStatus;

    QList<int> Of(const QByteArray &mac) const
    {
        QList<int> statuses;
        for (const auto &entry : seen) {
            if (entry.first == mac)
                statuses.append(entry.second);
        }
        return statuses;
    }

public slots:
    void Slot_ChangeStatus(QByteArray mac, SLAVES_FWUPDATE_STATUS status)
    {
        for (_FwupDispInfo &agent : *list) {
            if (agent.macAddress == mac) {
                agent.status = status;
                break;
            }
        }
        seen.append({mac, int(status)});
        if (onStatus)
            onStatus(mac, status);
    }
    void Slot_AbortComplete() { ++abortCompletes; }

signals:
    void Signal_Start();
    void Signal_Stop();
    void Signal_Pause();
    void Signal_Resume();
};

class TestAgentsFwup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void oneAgent_data();
    void oneAgent();
    void transfersOneAtATimeThenConfirmsTogether();
    void pauseInTheFirstPassHoldsTheConfirmation();
    void stop_data();
    void stop();
    void stopAfterTheEndChangesNothing();
    void startWhileRunningKeepsTheStop();

private:
    // `path`: the firmware file (null: the shared image).
    _FwupDispInfo Agent(int n, const QString &before, const QString &fileRevision, const QString *path = nullptr);
    QString WriteFile(const QString &name, const QByteArray &bytes);
    // Starts the worker on the recorder's list and waits for its end.
    void RunToEnd(bool compare = true);
    CFwupThread *Start(bool compare = true);

    QTemporaryDir m_dir;
    QString m_image;
    FakeNetworkController m_facade;
    std::unique_ptr<CFakeBatchFwHost> m_host;
    std::unique_ptr<CRunRecorder> m_recorder;
    CFwupThread *m_worker = nullptr;
};

void TestAgentsFwup::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The five-minute confirmation limit becomes three seconds.
    QvzTiming::SetScalePercent(1);
    m_image = WriteFile(QStringLiteral("image.bin"), FwTestFile(3000));
}

void TestAgentsFwup::init()
{
    m_facade.ClearFailures();
    m_facade.clearCalls();
    m_facade.SetOnCall(nullptr);
    m_host = std::make_unique<CFakeBatchFwHost>();
    m_host->facade = &m_facade;
    m_recorder = std::make_unique<CRunRecorder>();
}

void TestAgentsFwup::cleanup()
{
    if (m_worker) {
        m_worker->Leave();
        QTRY_VERIFY_WITH_TIMEOUT(m_worker->isFinished(), 30000);
        delete m_worker;
        m_worker = nullptr;
    }
    m_facade.SetOnCall(nullptr);
}

QString TestAgentsFwup::WriteFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

_FwupDispInfo TestAgentsFwup::Agent(int n, const QString &before, const QString &fileRevision, const QString *path)
{
    _FwupDispInfo agent;
    agent.route = QStringLiteral("PC-%1").arg(n);
    agent.systemName = QStringLiteral("switch-%1").arg(n);
    agent.macAddress = FwTestMac(n);
    agent.revisionBefore = before;
    agent.fileRevision = fileRevision;
    agent.filePath = path ? *path : m_image;
    FakeNetworkController::Device device;
    device.revision = before.toUtf8();
    m_facade.SetDevice(agent.macAddress, device);
    return agent;
}

CFwupThread *TestAgentsFwup::Start(bool compare)
{
    m_worker = new CFwupThread(m_recorder.get(), m_recorder->list, *m_host);
    m_worker->setParent(nullptr);
    m_worker->SetNeedFwUpRevCompare(compare);
    emit m_recorder->Signal_Start();
    return m_worker;
}

void TestAgentsFwup::RunToEnd(bool compare)
{
    Start(compare);
    QTRY_VERIFY_WITH_TIMEOUT(m_worker->isFinished(), 60000);
}

void TestAgentsFwup::oneAgent_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("fileRevision");
    QTest::addColumn<QString>("file");         // "image", "none", "missing", "empty"
    QTest::addColumn<bool>("compare");
    QTest::addColumn<int>("bulk");
    QTest::addColumn<quint32>("transferCode");
    QTest::addColumn<QString>("afterRestart"); // what the agent reports once the image is in; "fail": reads fail
    QTest::addColumn<int>("oldReads");         // reads that still give the old revision
    QTest::addColumn<QList<int>>("statuses");
    QTest::addColumn<QString>("transfer");     // the facade call of the transfer, empty: none
    QTest::addColumn<int>("generalError");
    QTest::addColumn<QString>("revisionAfter"); // empty: not checked

    const QString bad = CStringResorceCommon::getMsgString(QVariant::fromValue(FWUP_MSG_FILE_INVALID));
    const QString applied =
        CStringResorceCommon::getMsgString(QVariant::fromValue(FWUP_MSG_ALREADY_APPLIED), kNew);
    using L = QList<int>;
    QTest::newRow("already applied") << kNew << kNew << "image" << true << 1 << 0u << kNew << 0 << L{9, 10} << ""
                                     << 0 << applied;
    QTest::newRow("already applied, no confirmation")
        << kNew << kNew << "image" << false << 1 << 0u << kNew << 0 << L{9, 10} << "" << 0 << applied;
    QTest::newRow("unknown switch and file are not the same")
        << "" << bad << "image" << true << 1 << 0u << kNew << 0 << L{1, 2, 6, 13} << "ExecuteFwUpdate" << 0 << "-";
    QTest::newRow("all-zero revisions are not the same") << "Rev.0.00.00" << "Rev.0.00.00" << "image" << true << 1
                                                         << 0u << kNew << 0 << L{1, 2, 6, 13} << "ExecuteFwUpdate"
                                                         << 0 << "-";
    QTest::newRow("unknown switch revision, known file")
        << "-" << kNew << "image" << true << 1 << 0u << kNew << 0 << L{1, 2, 6, 7} << "ExecuteFwUpdate" << 0 << kNew;
    QTest::newRow("completed") << kOld << kNew << "image" << true << 1 << 0u << kNew << 0 << L{1, 2, 6, 7}
                               << "ExecuteFwUpdate" << 0 << kNew;
    QTest::newRow("completed after a slow restart")
        << kOld << kNew << "image" << true << 1 << 0u << kNew << 3 << L{1, 2, 6, 7} << "ExecuteFwUpdate" << 0 << kNew;
    QTest::newRow("bulk transfer") << kOld << kNew << "image" << true << 0 << 0u << kNew << 0 << L{1, 2, 6, 7}
                                   << "SetBulkFile:1" << 0 << kNew;
    QTest::newRow("another revision") << kOld << kNew << "image" << true << 1 << 0u << "Rev.1.02.04" << 0
                                      << L{1, 2, 6, 11} << "ExecuteFwUpdate" << 0 << "Rev.1.02.04";
    QTest::newRow("old revision until the limit")
        << kOld << kNew << "image" << true << 1 << 0u << kOld << 0 << L{1, 2, 6, 11} << "ExecuteFwUpdate" << 0 << kOld;
    QTest::newRow("no answer until the limit") << kOld << kNew << "image" << true << 1 << 0u << "fail" << 0
                                               << L{1, 2, 6, 12} << "ExecuteFwUpdate" << 0 << "-";
    QTest::newRow("no confirmation") << kOld << kNew << "image" << false << 1 << 0u << kNew << 0 << L{1, 3}
                                     << "ExecuteFwUpdate" << 0 << "-";
    QTest::newRow("transfer fails") << kOld << kNew << "image" << true << 1 << 0x50000002u << kNew << 0 << L{1, 4}
                                    << "ExecuteFwUpdate" << 0 << "-";
    QTest::newRow("bulk undecided") << kOld << kNew << "image" << true << 2 << 0u << kNew << 0 << L{1, 4} << "" << 0
                                    << "-";
    QTest::newRow("no file") << kOld << kNew << "none" << true << 1 << 0u << kNew << 0 << L{1, 4} << "" << 1 << "-";
    QTest::newRow("file gone") << kOld << kNew << "missing" << true << 1 << 0u << kNew << 0 << L{1, 4} << "" << 3
                               << "-";
    QTest::newRow("empty file") << kOld << kNew << "empty" << true << 1 << 0u << kNew << 0 << L{1, 4} << "" << 1
                                << "-";
    // Replaced after the run began: a FIFO would hold the transfer in open() for ever.
    QTest::newRow("file replaced by a FIFO") << kOld << kNew << "fifo" << true << 1 << 0u << kNew << 0 << L{1, 4}
                                             << "" << 3 << "-";
    QTest::newRow("file replaced by a folder") << kOld << kNew << "folder" << true << 1 << 0u << kNew << 0 << L{1, 4}
                                               << "" << 3 << "-";
}

void TestAgentsFwup::oneAgent()
{
    QFETCH(QString, before);
    QFETCH(QString, fileRevision);
    QFETCH(QString, file);
    QFETCH(bool, compare);
    QFETCH(int, bulk);
    QFETCH(quint32, transferCode);
    QFETCH(QString, afterRestart);
    QFETCH(int, oldReads);
    QFETCH(QList<int>, statuses);
    QFETCH(QString, transfer);
    QFETCH(int, generalError);
    QFETCH(QString, revisionAfter);

    QString path = m_image;
    if (file == QLatin1String("none"))
        path.clear();
    else if (file == QLatin1String("missing"))
        path = m_dir.filePath(QStringLiteral("gone.bin"));
    else if (file == QLatin1String("empty"))
        path = WriteFile(QStringLiteral("empty.bin"), QByteArray());
    else if (file == QLatin1String("fifo") || file == QLatin1String("folder"))
        path = m_dir.filePath(file + QStringLiteral(".bin"));
    if (file == QLatin1String("fifo"))
        QVERIFY(QFileInfo::exists(path) || FifoTrap::Make(path));
    else if (file == QLatin1String("folder"))
        QVERIFY(QFileInfo(path).isDir() || QDir().mkdir(path));
    m_recorder->list->append(Agent(1, before, fileRevision, &path));
    const QByteArray mac = FwTestMac(1);
    m_host->bulk.store(bulk);
    if (transferCode) {
        m_facade.Fail(QStringLiteral("ExecuteFwUpdate"), transferCode);
        m_facade.Fail(QStringLiteral("SetBulkFile:1"), transferCode);
    }
    if (afterRestart == QLatin1String("fail"))
        m_facade.Fail(QStringLiteral("GetFirmwareRevision"), 0x50000002);
    // The agent restarts on the new image: its reads give the new revision after
    // `oldReads` more of the old one.
    auto reads = std::make_shared<std::atomic<int>>(0);
    m_facade.SetOnCall([this, mac, afterRestart, oldReads, reads](const QString &call) {
        if (call == QLatin1String("GetFirmwareRevision") && reads->fetch_add(1) == oldReads)
            m_facade.Edit(mac, [&](FakeNetworkController::Device &d) { d.revision = afterRestart.toUtf8(); });
    });

    if (file == QLatin1String("fifo")) {
        // A bound that shows a hang; a worker still blocked then is let go, so the
        // failure is reported instead of hanging the test.
        Start(compare);
        QElapsedTimer clock;
        clock.start();
        while (!m_worker->isFinished() && clock.elapsed() < 20000)
            QTest::qWait(10);
        if (!m_worker->isFinished()) {
            while (!m_worker->isFinished()) {
                FifoTrap::LetGo({path});
                QTest::qWait(20);
            }
            QFAIL("the batch blocked in opening the firmware file");
        }
    } else {
        RunToEnd(compare);
    }
    QCOMPARE(m_recorder->Of(mac), statuses);
    QCOMPARE(m_recorder->abortCompletes.load(), 0);
    const QStringList calls = m_facade.calls();
    const int transfers = calls.count(QStringLiteral("ExecuteFwUpdate")) + calls.count(QStringLiteral("SetBulkFile:1"));
    QCOMPARE(transfers, transfer.isEmpty() ? 0 : 1);
    if (!transfer.isEmpty()) {
        QCOMPARE(calls.count(transfer), 1);
        // The user waits for the batch: its transfer goes before the monitor's polls.
        QCOMPARE(m_facade.userCount(transfer), 1);
        QCOMPARE(m_facade.written(transfer).toByteArray(), FwTestFile(3000));
    }
    const _FwupDispInfo &agent = m_recorder->list->at(0);
    QCOMPARE(int(agent.result.eGeneralError), generalError);
    if (statuses.contains(4) && transferCode)
        QCOMPARE(quint32(agent.result.eQvzRet), transferCode);
    if (!revisionAfter.isEmpty())
        QCOMPARE(agent.revisionAfter, revisionAfter);
    // Nothing is read where nothing is confirmed; a read revision reaches the registry.
    if (!statuses.contains(6) || statuses.contains(13))
        QCOMPARE(calls.count(QStringLiteral("GetFirmwareRevision")), 0);
    if (statuses.contains(7) || statuses.contains(11))
        QCOMPARE(m_host->Stored().last(), agent.revisionAfter == QLatin1String("-") ? kOld : agent.revisionAfter);
}

void TestAgentsFwup::transfersOneAtATimeThenConfirmsTogether()
{
    for (int n = 1; n <= 3; ++n)
        m_recorder->list->append(Agent(n, kOld, kNew));
    std::atomic<int> inTransfer{0};
    std::atomic<int> overlap{0};
    m_facade.SetOnCall([&](const QString &call) {
        if (call != QLatin1String("ExecuteFwUpdate"))
            return;
        if (inTransfer.fetch_add(1) != 0)
            ++overlap;
        QThread::msleep(20);
        --inTransfer;
    });
    for (int n = 1; n <= 3; ++n)
        m_facade.Edit(FwTestMac(n), [](FakeNetworkController::Device &d) { d.revision = kNew.toUtf8(); });
    // The revision before is the registry's copy: the agents answer the new one at once.
    RunToEnd();
    QCOMPARE(overlap.load(), 0);
    QCOMPARE(m_facade.macsOf(QStringLiteral("ExecuteFwUpdate")),
             (QList<QByteArray>{FwTestMac(1), FwTestMac(2), FwTestMac(3)}));
    // Every transfer has ended before any confirmation begins.
    int lastTransferred = -1;
    int firstChecking = -1;
    for (int i = 0; i < m_recorder->seen.size(); ++i) {
        if (m_recorder->seen.at(i).second == SLAVES_FWUP_TRANSFERRED)
            lastTransferred = i;
        if (m_recorder->seen.at(i).second == SLAVES_FWUP_CHECKING_REVISION && firstChecking < 0)
            firstChecking = i;
    }
    QVERIFY(lastTransferred >= 0 && firstChecking > lastTransferred);
    for (int n = 1; n <= 3; ++n)
        QCOMPARE(m_recorder->Of(FwTestMac(n)), (QList<int>{1, 2, 6, 7}));
}

void TestAgentsFwup::pauseInTheFirstPassHoldsTheConfirmation()
{
    for (int n = 1; n <= 2; ++n)
        m_recorder->list->append(Agent(n, kOld, kNew));
    m_facade.SetOnCall([&](const QString &call) {
        if (call == QLatin1String("ExecuteFwUpdate") && m_facade.count(QStringLiteral("ExecuteFwUpdate")) == 1)
            emit m_recorder->Signal_Pause(); // the cancel question opens during the first transfer
        if (call == QLatin1String("GetFirmwareRevision"))
            m_facade.Edit(FwTestMac(1), [](FakeNetworkController::Device &d) { d.revision = kNew.toUtf8(); });
    });
    m_facade.Edit(FwTestMac(2), [](FakeNetworkController::Device &d) { d.revision = kNew.toUtf8(); });
    Start();
    // The pass under way still transfers the second agent.
    QTRY_COMPARE_WITH_TIMEOUT(m_recorder->Of(FwTestMac(2)), (QList<int>{1, 2}), 30000);
    QCOMPARE(m_recorder->Of(FwTestMac(1)), (QList<int>{1, 2}));
    // Held: no confirmation while the question is open.
    QTest::qWait(300);
    QCOMPARE(m_recorder->Of(FwTestMac(1)), (QList<int>{1, 2}));
    QCOMPARE(m_facade.count(QStringLiteral("GetFirmwareRevision")), 0);
    QVERIFY(m_worker->isRunning());
    emit m_recorder->Signal_Resume();
    QTRY_VERIFY_WITH_TIMEOUT(m_worker->isFinished(), 30000);
    QCOMPARE(m_recorder->Of(FwTestMac(1)), (QList<int>{1, 2, 6, 7}));
    QCOMPARE(m_recorder->Of(FwTestMac(2)), (QList<int>{1, 2, 6, 7}));
    QCOMPARE(m_recorder->abortCompletes.load(), 0);
}

void TestAgentsFwup::stop_data()
{
    // Agents 1 to 3 (agent 2 already on the file's revision when `skipSecond`); the
    // stop comes when the given agent reports the given status, or, when `held`, the
    // worker is paused then and stopped (resumed first, as the cancel question does)
    // once the pass has transferred every agent. An abort closes every agent: one
    // whose image arrived is transferred but not confirmed (8), never aborted (5).
    QTest::addColumn<bool>("skipSecond");
    QTest::addColumn<bool>("compare");
    QTest::addColumn<bool>("failFirst");
    QTest::addColumn<bool>("held");
    QTest::addColumn<int>("stopAgent");
    QTest::addColumn<int>("stopAtStatus");
    QTest::addColumn<QList<int>>("first");
    QTest::addColumn<QList<int>>("second");
    QTest::addColumn<QList<int>>("third");
    using L = QList<int>;
    QTest::newRow("while the first transfers")
        << false << true << false << false << 1 << 1 << L{1, 2, 8} << L{5} << L{5};
    QTest::newRow("while the first transfers, no confirmation")
        << false << false << false << false << 1 << 1 << L{1, 3} << L{5} << L{5};
    QTest::newRow("while the first transfer fails")
        << false << true << true << false << 1 << 1 << L{1, 4} << L{5} << L{5};
    QTest::newRow("while the second transfers")
        << false << true << false << false << 2 << 1 << L{1, 2, 8} << L{1, 2, 8} << L{5};
    QTest::newRow("after the transfers")
        << false << true << false << true << 1 << 1 << L{1, 2, 8} << L{1, 2, 8} << L{1, 2, 8};
    QTest::newRow("after the transfers, one waits to be closed")
        << true << true << false << true << 1 << 1 << L{1, 2, 8} << L{9, 10} << L{1, 2, 8};
    // Confirmation begins in the last agent's turn, which reads its revision (still
    // the old one) and leaves it; the stop then closes all three.
    QTest::newRow("while confirming")
        << false << true << false << false << 1 << 6 << L{1, 2, 6, 8} << L{1, 2, 6, 8} << L{1, 2, 6, 8};
    QTest::newRow("one waits to be closed")
        << true << true << false << false << 3 << 1 << L{1, 2, 8} << L{9, 10} << L{1, 2, 8};
}

void TestAgentsFwup::stop()
{
    QFETCH(bool, skipSecond);
    QFETCH(bool, compare);
    QFETCH(bool, failFirst);
    QFETCH(bool, held);
    QFETCH(int, stopAgent);
    QFETCH(int, stopAtStatus);
    QFETCH(QList<int>, first);
    QFETCH(QList<int>, second);
    QFETCH(QList<int>, third);

    for (int n = 1; n <= 3; ++n)
        m_recorder->list->append(Agent(n, (skipSecond && n == 2) ? kNew : kOld, kNew));
    if (failFirst)
        m_facade.Fail(QStringLiteral("ExecuteFwUpdate"), 0x50000002);
    // The agents keep the old revision: a confirmation never ends by itself.
    bool stopped = false;
    m_recorder->onStatus = [&](const QByteArray &mac, SLAVES_FWUPDATE_STATUS status) {
        if (!stopped && mac == FwTestMac(stopAgent) && int(status) == stopAtStatus) {
            stopped = true;
            if (held)
                emit m_recorder->Signal_Pause();
            else
                emit m_recorder->Signal_Stop();
        }
    };
    Start(compare);
    if (held) {
        // The pass under way transfers the last agent; nothing moves after it.
        QTRY_COMPARE_WITH_TIMEOUT(m_recorder->Of(FwTestMac(3)), (QList<int>{1, 2}), 30000);
        // Stopped while still held, then let go: a resume first would let a busy machine
        // run the pass on into the confirmation before the stop is seen.
        emit m_recorder->Signal_Stop();
        emit m_recorder->Signal_Resume();
    }
    QTRY_VERIFY_WITH_TIMEOUT(m_worker->isFinished(), 60000);
    QVERIFY(stopped);
    QCOMPARE(m_recorder->Of(FwTestMac(1)), first);
    QCOMPARE(m_recorder->Of(FwTestMac(2)), second);
    QCOMPARE(m_recorder->Of(FwTestMac(3)), third);
    QCOMPARE(m_recorder->abortCompletes.load(), 1);
    // An agent already on the file's revision is closed with its text.
    if (second.contains(SLAVES_FWUP_NOT_EXECUTED))
        QCOMPARE(m_recorder->list->at(1).revisionAfter,
                 CStringResorceCommon::getMsgString(QVariant::fromValue(FWUP_MSG_ALREADY_APPLIED), kNew));
}

void TestAgentsFwup::stopAfterTheEndChangesNothing()
{
    m_recorder->list->append(Agent(1, kNew, kNew));
    RunToEnd();
    emit m_recorder->Signal_Stop();
    QTest::qWait(50);
    QCOMPARE(m_recorder->Of(FwTestMac(1)), (QList<int>{9, 10}));
    QCOMPARE(m_recorder->abortCompletes.load(), 0);
}

void TestAgentsFwup::startWhileRunningKeepsTheStop()
{
    // The abort is the worker's stop request: a start asked while the run goes on
    // (the worker is running) neither starts it twice nor takes the abort back.
    for (int n = 1; n <= 3; ++n)
        m_recorder->list->append(Agent(n, kOld, kNew));
    bool stopped = false;
    m_recorder->onStatus = [&](const QByteArray &mac, SLAVES_FWUPDATE_STATUS status) {
        if (!stopped && mac == FwTestMac(1) && status == SLAVES_FWUP_TRANSFERRING) {
            stopped = true;
            emit m_recorder->Signal_Stop();
            emit m_recorder->Signal_Start();
        }
    };
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(m_worker->isFinished(), 60000);
    QVERIFY(stopped);
    QCOMPARE(m_recorder->Of(FwTestMac(1)), (QList<int>{1, 2, 8}));
    QCOMPARE(m_recorder->Of(FwTestMac(2)), (QList<int>{5}));
    QCOMPARE(m_recorder->Of(FwTestMac(3)), (QList<int>{5}));
    QCOMPARE(m_recorder->abortCompletes.load(), 1);
    QCOMPARE(m_facade.count(QStringLiteral("ExecuteFwUpdate")), 1);
}

QTEST_GUILESS_MAIN(TestAgentsFwup)
#include "tst_agents_fwup.moc"
