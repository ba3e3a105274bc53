// The batch firmware update end to end: the real facade and capture link on one end
// of a veth pair, three simulated switches (vrmp_sim_switch) in a private network
// namespace on the other. The batch launch opens the file selection, which checks
// each model's file by its header and runs the run dialog: one switch takes its image
// by bulk transfer, one by the classic firmware messages, one already runs the file's
// revision. Each updated switch reports the new revision once its image is complete,
// and the run confirms it: "完了". The transfer's reply counts travel the window's
// road (the batch launch, queued) to the run dialog. Needs root; elsewhere it skips.

#include "BatchFwHarness.h"

#include "agents/BatchLaunch.h"
#include "agents/FwSelFileDialog.h"
#include "agents/SlavesFwupDialog.h"
#include "catalog/QvzTransferJudge.h"
#include "common/QvzTiming.h"
#include "facade/CNetworkController.h"
#include "protocol/netns/VrmpTestNetwork.h"
#include "support/EndToEnd.h"
#include "support/FakeHost.h"
#include "support/FakeModelRegistry.h"
#include "support/OwnTestHome.h"
#include "support/ProgramEnd.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

constexpr int kJxq4710 = MODELNAME_JXQ4710_8G;   // bulk from Rev.1.02.10 on
constexpr int kJxq4700 = MODELNAME_JXQ4700_8G;   // classic firmware messages

// The window's road of the transfer's counts: to the batch launch, which posts them
// queued to the step-1 dialog open on the GUI thread.
class CForwardReplies : public IQvzFileDialogReplies
{
public:
    std::atomic<CBatchLaunch *> launch{nullptr};
    std::atomic<int> maxima{0};
    void SetFwMaxReplyCount(int count) override
    {
        ++maxima;
        if (CBatchLaunch *to = launch.load())
            to->SetFwMaxReplyCount(count);
    }
    void SetFwReplyCount(int count, const quint8 *mac) override
    {
        if (CBatchLaunch *to = launch.load())
            to->SetFwReplyCount(count, mac);
    }
    void SetConfigMaxReplyCount(int) override {}
    void SetConfigReplyCount(int) override {}
};

class CLaunchHost : public IQvzBatchLaunchHost
{
public:
    explicit CLaunchHost(IQvzBatchFwHost &host) : m_host(host) {}
    QList<QByteArray> marked;
    QList<QByteArray> CheckedAgentMacs(int) override { return marked; }
    QWidget *LaunchParent() override { return nullptr; }
    QDialog *CreateBatchDialog(EQvzBatchKind kind, const QList<QByteArray> &macs, QWidget *parent) override
    {
        return kind == EQvzBatchKind::FirmwareUpdate ? new FwSelFileDialog(macs, m_host, parent) : nullptr;
    }
    SlaveSettingDialog *CurrentSettingDialog() override { return nullptr; }

private:
    IQvzBatchFwHost &m_host;
};

QString Cell(QTableWidget *table, int row, int column)
{
    QTableWidgetItem *item = table->item(row, column);
    return item ? item->text() : QString();
}

} // namespace

class TestAgentsFwupE2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void batchOfBulkClassicAndApplied();

private:
    QTemporaryDir m_dir;
    std::unique_ptr<VrmpTestNetwork> m_net;
    CSelectedNetworkIF m_selected;
    FakeModelRegistry m_registry;
    FakeHost m_host;
    CForwardReplies m_replies;
    std::unique_ptr<CNetworkController> m_facade;
    CBatchFwDialogs m_dialogs;
};

void TestAgentsFwupE2e::initTestCase()
{
    QVERIFY(m_dir.isValid());
    OwnTestHome::Enter();
    QVZCMN_RegisterCatalogueTypes();
    // A request attempt lasts 1.5 s: time for a loaded machine; confirmation rounds 0.5 s.
    QvzTiming::SetScalePercent(50);
    SetQvzUserDialogs(&m_dialogs);
}

void TestAgentsFwupE2e::cleanup()
{
    // Taking the facade down stands for the program's end, which joins its threads.
    const CQvzProgramEnd end;
    m_replies.launch.store(nullptr);
    if (m_facade) {
        m_facade->End();
        QTRY_VERIFY_WITH_TIMEOUT(m_facade->IsEndComplete(), 5000);
        m_facade.reset();
    }
    m_net.reset();
}

void TestAgentsFwupE2e::batchOfBulkClassicAndApplied()
{
    m_net = EndToEnd::Segment(1);
    if (!m_net)
        return;
    const QByteArray bulk = VrmpTestNetwork::UniqueMac(0x5b, 1);
    const QByteArray classic = VrmpTestNetwork::UniqueMac(0x5b, 2);
    const QByteArray applied = VrmpTestNetwork::UniqueMac(0x5b, 3);
    m_registry.SetModel(bulk, kJxq4710);
    m_registry.SetModel(classic, kJxq4700);
    m_registry.SetModel(applied, kJxq4700);
    m_registry.SetRecord(bulk, {QStringLiteral("JXQ4710-8G"), QStringLiteral("S1"), QStringLiteral("Rev.1.02.10")});
    m_registry.SetRecord(classic, {QStringLiteral("JXQ4700-8G"), QStringLiteral("S2"), QStringLiteral("Rev.1.00.00")});
    m_registry.SetRecord(applied, {QStringLiteral("JXQ4700-8G"), QStringLiteral("S3"), QStringLiteral("Rev.1.02.03")});

    StNetworkControllerSeams seams;
    seams.selectedInterface = &m_selected;
    seams.requestPolicy = &m_registry;
    seams.modelRegistry = &m_registry;
    seams.fileDialogReplies = &m_replies;
    seams.settings = &m_host;
    seams.addressSource = [] { return QStringList(); };
    m_facade = std::make_unique<CNetworkController>(seams);
    m_selected.Set(m_net->NearInterface(), m_net->NearMac());
    m_facade->Initialize();
    m_facade->Start();
    QCOMPARE(m_facade->NotifyNetworkIFChange(), quint32(0));

    auto describe = [](const QByteArray &mac, const char *model, const char *revision, const QJsonObject &firmware) {
        return QJsonObject{{"mac", VrmpTestNetwork::MacText(mac)}, {"model", model},
                           {"firmwareRevision", revision}, {"firmware", firmware}};
    };
    SimSwitchProcess *peer = EndToEnd::StartSwitches(
        *m_net,
        {describe(bulk, "JXQ4710-8G", "Rev.1.02.10",
                  {{"signature", "J471"}, {"signatureAt", 0}, {"scrambled", true}, {"revisionAfter", "Rev.1.03.00"}}),
         describe(classic, "JXQ4700-8G", "Rev.1.00.00",
                  {{"signature", "J470"}, {"signatureAt", 69660}, {"revisionAfter", "Rev.1.02.03"}}),
         describe(applied, "JXQ4700-8G", "Rev.1.02.03", {{"revisionAfter", "Rev.9.00.00"}})});
    if (!peer)
        return;

    // The files: each model's signature and revision where its catalogue entry says.
    auto write = [this](const QString &name, const QByteArray &bytes) {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() ? file.fileName() : QString();
    };
    const QByteArray bulkImage = FwTestImage(MODELNAME_JXQ4710_8G, FwTestBinaryRevision(1, 3, 0, 0), 20000);
    const QByteArray classicImage = FwTestImage(MODELNAME_JXQ4700_8G, FwTestBinaryRevision(1, 2, 3, 0), 70000);
    const QString bulkFile = write(QStringLiteral("jxq4710.bin"), bulkImage);
    const QString classicFile = write(QStringLiteral("jxq4700.bin"), classicImage);

    CFakeBatchFwHost host;
    host.facade = m_facade.get();
    host.Add(bulk, QStringLiteral("PC-1"), QStringLiteral("JXQ4710-8G"), QStringLiteral("edge-1"));
    host.Add(classic, QStringLiteral("PC-2"), QStringLiteral("JXQ4700-8G"), QStringLiteral("edge-2"));
    host.Add(applied, QStringLiteral("PC-3"), QStringLiteral("JXQ4700-8G"), QStringLiteral("edge-3"));
    host.revisions = {{bulk, QStringLiteral("Rev.1.02.10")}, {classic, QStringLiteral("Rev.1.00.00")},
                      {applied, QStringLiteral("Rev.1.02.03")}};
    // The window's judgement: the catalogue's, on the registry's model and revision.
    host.judge = [this](const QString &revision, const QByteArray &mac) {
        return QVZCMN_JdgBulkTran(revision, mac, &m_registry);
    };
    CLaunchHost launchHost(host);
    launchHost.marked = {bulk, classic, applied};
    CBatchLaunch launch(launchHost);
    m_replies.launch.store(&launch);

    QStringList results;
    QStringList revisions;
    int bar = -1;
    bool ended = false;
    m_dialogs.fileAnswers << bulkFile << classicFile;
    m_dialogs.onExec = [&](QDialog *opened) -> int {
        if (auto *step1 = qobject_cast<FwSelFileDialog *>(opened)) {
            step1->show();
            if (!FwChooseEveryRow(step1))
                qWarning("a chosen file's check did not come back");
            step1->findChild<QPushButton *>(QStringLiteral("pushButtonExecute"))->click();
            return step1->result();
        }
        auto *run = qobject_cast<SlavesFwupDialog *>(opened);
        if (!run)
            return QDialog::Rejected;
        run->show();
        ended = QTest::qWaitFor([run] { return run->IsRunEnded() && !run->IsWorkerRunning(); }, 240000);
        auto *table = run->findChild<QTableWidget *>(QStringLiteral("tableWidget_SlaveInfo"));
        for (int r = 0; r < table->rowCount(); ++r) {
            results.append(Cell(table, r, 0) + QLatin1Char(' ') + Cell(table, r, 4));
            revisions.append(Cell(table, r, 3));
        }
        bar = run->findChild<QProgressBar *>(QStringLiteral("progressBar"))->value();
        run->findChild<QPushButton *>(QStringLiteral("pushButtonOK"))->click();
        return run->result();
    };
    launch.Launch(EQvzBatchKind::FirmwareUpdate);

    QVERIFY(ended);
    QCOMPARE(results, (QStringList{QStringLiteral("PC-3 未実施"), QStringLiteral("PC-2 完了"), QStringLiteral("PC-1 完了")}));
    QCOMPARE(revisions.at(1), QStringLiteral("Rev.1.02.03"));
    QCOMPARE(revisions.at(2), QStringLiteral("Rev.1.03.00"));
    QCOMPARE(bar, 100);
    QVERIFY(m_dialogs.boxes.isEmpty());
    QCOMPARE(host.revisions.value(bulk), QStringLiteral("Rev.1.03.00"));
    QCOMPARE(host.revisions.value(classic), QStringLiteral("Rev.1.02.03"));
    // The images arrived whole: the bulk one by the bulk transfer, the other by the firmware messages.
    QVERIFY(peer->WaitFor([&](const QJsonObject &e) {
        return e.value("event").toString() == "firmware" && e.value("switch").toString() == VrmpTestNetwork::MacText(bulk)
            && e.value("family").toString() == "bulk" && e.value("accepted").toBool()
            && e.value("bytes").toInt() == bulkImage.size();
    }));
    QVERIFY(peer->WaitFor([&](const QJsonObject &e) {
        return e.value("event").toString() == "firmware" && e.value("switch").toString() == VrmpTestNetwork::MacText(classic)
            && e.value("family").toString() == "fwup" && e.value("accepted").toBool()
            && e.value("bytes").toInt() == classicImage.size();
    }));
    QVERIFY(m_replies.maxima.load() >= 2);
    QVERIFY(launch.LastMaxReplyCount(EQvzBatchKind::FirmwareUpdate) > 0);
}

QTEST_MAIN(TestAgentsFwupE2e)
#include "tst_agents_fwup_e2e.moc"
