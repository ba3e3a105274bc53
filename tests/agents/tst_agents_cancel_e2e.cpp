// A user's cancel of a transfer end to end: the real facade and capture link on one end
// of a veth pair, simulated switches (vrmp_sim_switch) in a private network namespace on
// the other, which go silent in the middle of the transfer. After the cancel nothing
// more of the transfer reaches the switch but its abort, once (watched for twice the
// time of an attempt), and a dialog that was cancelled closes at once, saying where the
// switch may stand. Needs root; elsewhere every test skips.

#include "AgentDialogsHarness.h"
#include "BatchFwHarness.h"

#include "agents/CancelMsgDialog.h"
#include "agents/ConfigApplyDialog.h"
#include "agents/IQvzBatchConfigHost.h"
#include "agents/SlavesConfigApplyDialog.h"
#include "agents/SlavesOperateDialog.h"
#include "agents/FirmUpdateDialog.h"
#include "agents/SlavesFwupDialog.h"
#include "common/QvzTiming.h"
#include "facade/CNetworkController.h"
#include "protocol/netns/VrmpTestNetwork.h"
#include "support/EndToEnd.h"
#include "support/FakeHost.h"
#include "support/FakeModelRegistry.h"
#include "support/OwnTestHome.h"
#include "support/ProgramEnd.h"

#include <QElapsedTimer>
#include <QJsonObject>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The pointer borrows the array's storage, so the array must stay alive and unchanged while the
// pointer is in use. The callers pass a named local, not a temporary.
const unsigned char *Raw(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}

// A file that is not all one byte.
QByteArray Body(int length)
{
    QByteArray data(length, '\0');
    // The term i >> 9 grows by one every 512 bytes, so neighbouring 512-byte pieces differ: byte 0
    // is 0, byte 1 is 31 and byte 512 is 1. The pattern repeats after 128 KiB. At 2 MiB the
    // product is about 65 million, well within an int.
    for (int i = 0; i < length; ++i)
        data[i] = static_cast<char>((i * 31 + (i >> 9)) & 0xFF);
    return data;
}

// The registry as the facade sees it, handing each firmware status on queued to the
// firmware dialog, as the settings dialog does.
class CForwardingRegistry : public FakeModelRegistry
{
public:
    // Turns null by itself when the dialog is deleted. firmwareDialogCancel() deletes it while the
    // worker may still report, and those late statuses are then dropped.
    QPointer<firmupdatedialog> dialog; // GUI thread
    int FwUpStatusUpdateRequest(int progress, StQvzRetWithSwitchResult result, bool noBatch) override
    {
        // The base records the status first, at once and on the calling thread. The tests poll
        // that record through Progress() and LastResult(), with or without a dialog.
        FakeModelRegistry::FwUpStatusUpdateRequest(progress, result, noBatch);
        // With qApp as the context the call runs on the GUI thread. The dialog pointer is tested
        // inside the queued call, not here, because the dialog may go between the report and its
        // delivery.
        QMetaObject::invokeMethod(
            qApp,
            [this, progress] {
                if (dialog)
                    dialog->UpdateStatusFW(progress);
            },
            Qt::QueuedConnection);
        return 0;
    }
};

// An event that has no target reads as an empty text and so matches no switch.
bool FromSwitch(const QJsonObject &e, const QByteArray &mac)
{
    return e.value(QStringLiteral("target")).toString() == VrmpTestNetwork::MacText(mac);
}

bool IsAbort(const QJsonObject &e)
{
    return e.value(QStringLiteral("event")) == QLatin1String("request") && e.value(QStringLiteral("kind")).toInt() == 0
        && e.value(QStringLiteral("operation")).toInt() == WPC_OP_ABORT_REQUEST;
}

// A frame of a transfer: the firmware families' ready steps and blocks, the CONFIG
// file's and the bulk transfer's messages.
bool IsTransferFrame(const QJsonObject &e)
{
    if (e.value(QStringLiteral("event")) != QLatin1String("request"))
        return false;
    // The default of -1 matters: 0 is a real kind, so a request without the field must not read as
    // one.
    const int kind = e.value(QStringLiteral("kind")).toInt(-1);
    const int operation = e.value(QStringLiteral("operation")).toInt(-1);
    // Kind 0 also carries the abort, so there the operation decides; this keeps an abort out of
    // the frame count. For the other three kinds any operation counts.
    return (kind == 0 && (operation == WPC_OP_FWUP_READY_REQUEST || operation == WPC_OP_FWUP_DATA_REQUEST))
        || kind == WPC_KIND_APFILE || kind == WPC_KIND_UPDATE || kind == WPC_KIND_BULK;
}

// Counts for one switch. After a cancel the tests expect one abort and no frames.
struct StAfter {
    int aborts = 0;
    int frames = 0;
};

// What reached the switch from event `from` on.
StAfter After(const SimSwitchProcess &peer, int from, const QByteArray &mac)
{
    // Counts what the peer has reported so far and waits for nothing, so a caller that needs the
    // newest events must Sync() first. With `from` at 0 the whole run is counted; with `from` at
    // the end of the list both counts are 0.
    StAfter after;
    const QList<QJsonObject> &events = peer.Events();
    for (int i = from; i < events.size(); ++i) {
        if (!FromSwitch(events.at(i), mac))
            continue;
        after.aborts += IsAbort(events.at(i)) ? 1 : 0;
        after.frames += IsTransferFrame(events.at(i)) ? 1 : 0;
    }
    return after;
}

// The least a batch configuration dialog needs: a fixed list of agents, handed out whatever the
// arguments, one batch state and the facade under test. Changes reported to it are ignored.
class CConfigBatchHost : public IQvzBatchConfigHost
{
public:
    QList<_SlavesInfo> agents;
    CAgentBatchState state;
    // Not owned. The test sets it before it makes the dialog.
    IQvzNetworkController *facade = nullptr;
    void GetSlavesInfoList(QString, unsigned, QList<_SlavesInfo> *out) override { *out = agents; }
    CAgentBatchState &AgentBatchState() override { return state; }
    void SetThreadConditionChangeIdle(bool) override {}
    IQvzNetworkController *BatchFacade() override { return facade; }
    void ChangeConfigApplyInfo(const QByteArray &, const QString &, const QString &) override {}
};

// Follows the scale set in initTestCase(), so the waits built on it shrink and grow with the real
// request timeout. At 1500 ms, Watch() allows 6000 ms for the abort and then watches for 3000 ms.
int AttemptMs()
{
    return QvzTiming::Ms(QvzTiming::RequestTimeout);
}

} // namespace

// The tests share one course. Bring() sets up the network, facade and switches; a transfer is
// started and seen to run; Silence() stops the answers and a "silent" event is awaited; Mark()
// notes the place in the event list; the transfer is cancelled and Watch() counts what came after.
// The order matters: a mark taken before the silence would count frames that were rightly sent,
// and one taken after the cancel could miss the abort.
class TestAgentsCancelE2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void firmwareDialogCancel_data();
    void firmwareDialogCancel();
    void batchFirmwareAbort_data();
    void batchFirmwareAbort();
    void configImportClosed();
    void batchConfigAbort_data();
    void batchConfigAbort();

private:
    // The two lists run in parallel: macs[i] is the address of switches[i]. On false the test has
    // to return at once, since m_peer may be null.
    bool Bring(const QList<QByteArray> &macs, const QList<QJsonObject> &switches);
    // The switch answers no transfer message from now on.
    bool Silence(const QByteArray &mac);
    // The count of events the peer has reported by now.
    int Mark();
    // Waits for the cancelled transfer's abort, then watches twice an attempt's time.
    StAfter Watch(int from, const QByteArray &mac);

    QTemporaryDir m_dir;
    std::unique_ptr<VrmpTestNetwork> m_net;
    // The facade is given plain pointers to m_selected, m_registry and m_host. They are declared
    // before it and so are destroyed after it; keep that order.
    CSelectedNetworkIF m_selected;
    std::unique_ptr<CForwardingRegistry> m_registry;
    FakeHost m_host;
    std::unique_ptr<CNetworkController> m_facade;
    // Not owned here: cleanup() clears it just before it lets the network go.
    SimSwitchProcess *m_peer = nullptr;
    CFakeAgentDialogsHost m_dialogHost;
    CBatchFwDialogs m_dialogs;
};

void TestAgentsCancelE2e::initTestCase()
{
    QVERIFY(m_dir.isValid());
    OwnTestHome::Enter();
    QVZCMN_RegisterCatalogueTypes();
    // A request attempt lasts 1.5 s: time for a loaded machine.
    QvzTiming::SetScalePercent(50);
    // Installed once for the whole run. Message boxes are collected in `boxes`, file choices are
    // answered from `fileAnswers` and modal dialogs go to `onExec`, so no test waits for a person.
    SetQvzUserDialogs(&m_dialogs);
}

// The dialogs object outlives each test. Old boxes would spoil the exact comparisons, and an old
// onExec would refer to locals of batchConfigAbort() that are gone.
void TestAgentsCancelE2e::init()
{
    m_dialogs.boxes.clear();
    m_dialogs.fileAnswers.clear();
    m_dialogs.onExec = nullptr;
    m_host.bundleSize = QStringLiteral("10");
}

void TestAgentsCancelE2e::cleanup()
{
    // Taking the facade down stands for the program's end, which joins its threads.
    const CQvzProgramEnd end;
    // Null when Bring() gave up before it made the facade.
    if (m_facade) {
        // End() merely begins the shutdown; the facade may be destroyed once IsEndComplete() says
        // so. It goes before the registry, which it still points to.
        m_facade->End();
        QTRY_VERIFY_WITH_TIMEOUT(m_facade->IsEndComplete(), 5000);
        m_facade.reset();
    }
    m_registry.reset();
    m_peer = nullptr;
    m_net.reset();
}

bool TestAgentsCancelE2e::Bring(const QList<QByteArray> &macs, const QList<QJsonObject> &switches)
{
    m_net = EndToEnd::Segment(1);
    // Without a network segment there is nothing to test. The false makes the caller return before
    // it touches the facade or the peer.
    if (!m_net)
        return false;
    m_registry = std::make_unique<CForwardingRegistry>();
    StNetworkControllerSeams seams;
    seams.selectedInterface = &m_selected;
    // One registry object serves as both request policy and model registry, and m_host likewise as
    // both file dialog replies and settings.
    seams.requestPolicy = m_registry.get();
    seams.modelRegistry = m_registry.get();
    seams.fileDialogReplies = &m_host;
    seams.settings = &m_host;
    seams.addressSource = [] { return QStringList(); };
    m_facade = std::make_unique<CNetworkController>(seams);
    // The interface has to be selected before NotifyNetworkIFChange() below, which opens the
    // capture on it.
    m_selected.Set(m_net->NearInterface(), m_net->NearMac());
    m_facade->Initialize();
    m_facade->Start();
    if (m_facade->NotifyNetworkIFChange() != 0) {
        // QVERIFY returns without a value and so cannot be used in a function that returns bool;
        // qFail records the failure and the false is returned by hand.
        QTest::qFail("the capture could not be opened", __FILE__, __LINE__);
        return false;
    }
    QList<QJsonObject> described;
    for (int i = 0; i < switches.size(); ++i) {
        QJsonObject sw = switches.at(i);
        sw.insert(QStringLiteral("mac"), VrmpTestNetwork::MacText(macs.at(i)));
        described.append(sw);
    }
    // The switches start last, when the capture is already open.
    m_peer = EndToEnd::StartSwitches(*m_net, described);
    return m_peer != nullptr;
}

// Changes the running switch in place. True means that the peer took the command, not that a
// message has gone unanswered yet; for that the tests wait for a "silent" event.
bool TestAgentsCancelE2e::Silence(const QByteArray &mac)
{
    const QJsonObject ack = m_peer->Command(QJsonObject{{"cmd", "update"},
                                                        {"mac", VrmpTestNetwork::MacText(mac)},
                                                        {"switch", QJsonObject{{"answerTransfers", false}}}});
    return ack.value(QStringLiteral("event")) == QLatin1String("ack");
}

int TestAgentsCancelE2e::Mark()
{
    // Brings in the reports still on their way, so that what happened before the mark is not
    // counted after it. With 40 events known the mark is 40, the index of the next one.
    m_peer->Sync();
    return m_peer->Events().size();
}

StAfter TestAgentsCancelE2e::Watch(int from, const QByteArray &mac)
{
    // The bound only shows a hang: the abort goes out at the latest as the attempt in
    // flight ends.
    const bool aborted = QTest::qWaitFor([&] { return After(*m_peer, from, mac).aborts > 0; }, 4 * AttemptMs());
    Q_UNUSED(aborted) // counted below
    // Long enough for the block in flight to have been sent again, twice.
    QTest::qWait(2 * AttemptMs());
    m_peer->Sync();
    // Counted afresh over the whole span, so a second abort sent during the watch shows up as 2.
    return After(*m_peer, from, mac);
}

// The model picks the way of transfer. The length must keep the transfer going past three progress
// reports and the silencing: 524288 bytes in blocks, 2097152 in bulk windows.
void TestAgentsCancelE2e::firmwareDialogCancel_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("modelText");
    QTest::addColumn<QString>("revision");
    QTest::addColumn<int>("length");
    QTest::newRow("FwUp blocks, one acknowledged each")
        << int(MODELNAME_JXQ4700_8G) << QStringLiteral("JXQ4700-8G") << QStringLiteral("Rev.1.00.00") << 512 * 1024;
    QTest::newRow("bulk windows, the last block acknowledged")
        << int(MODELNAME_JXQ4710_8G) << QStringLiteral("JXQ4710-8G") << QStringLiteral("Rev.1.02.10") << 2048 * 1024;
}

void TestAgentsCancelE2e::firmwareDialogCancel()
{
    QFETCH(int, model);
    QFETCH(QString, modelText);
    QFETCH(QString, revision);
    QFETCH(int, length);
    const QByteArray mac = VrmpTestNetwork::UniqueMac(0x63, 1);
    if (!Bring({mac}, {{{"model", modelText}, {"firmwareRevision", revision}}}))
        return;
    // The registry must name the same model as the simulated switch, as the two rows differ in
    // their transfer by model.
    m_registry->SetModel(mac, model);
    m_registry->SetRecord(mac, {modelText, QStringLiteral("S1"), revision});
    const QString path = m_dir.filePath(QStringLiteral("fw.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(Body(length)), qint64(length));
    file.close();

    auto *dialog = new firmupdatedialog(Raw(mac), m_dialogHost, *m_facade);
    // Set before the update starts, so that the first status already reaches the dialog.
    m_registry->dialog = dialog;
    dialog->show();
    // The answer must be waiting before the click, which asks for the file.
    m_dialogs.fileAnswers.append(path);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButtonFileSelect"))->click();
    // The chosen file is read on a worker; the update is offered once it is in.
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->Reading(), 30000);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButtonUpdate"))->click();
    // Three reports show that the transfer is really under way before the switch is silenced.
    QTRY_VERIFY_WITH_TIMEOUT(m_registry->Progress().size() >= 3, 30000);
    QVERIFY(Silence(mac));
    const auto silent = [&](const QJsonObject &e) { return e.value("event").toString() == "silent"; };
    QVERIFY(m_peer->WaitFor(silent, 1, 10000));
    // The same button starts and cancels an update, so the dialog must still be updating for the
    // next click to be a cancel.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->State(), firmupdatedialog::FWUP_STATE_UPDATING, 10000);

    QSignalSpy closed(dialog, &QDialog::finished);
    const int from = Mark();
    QElapsedTimer clock;
    clock.start();
    dialog->findChild<QPushButton *>(QStringLiteral("pushButtonUpdate"))->click();
    const qint64 closedAfter = clock.elapsed();
    // No event loop has run since the click, so a count of 1 proves that the dialog closed within
    // the click and did not wait for the worker.
    QVERIFY2(closed.count() == 1, "the cancelled dialog is still open");
    QVERIFY(!dialog->isVisible());
    QCOMPARE(m_dialogs.boxes,
             QStringList{QStringLiteral("警告:ファームウェア更新を中断しました。"
                                        "スイッチにはファームウェアが途中まで書き込まれている可能性があります。")});
    qDebug("the dialog closed %lld ms after the cancel", static_cast<long long>(closedAfter));
    // Deleted before the watch, so the abort and the worker's end have to come about without the
    // dialog.
    delete dialog;

    const StAfter after = Watch(from, mac);
    QCOMPARE(after.frames, 0);
    QCOMPARE(after.aborts, 1);
    // The worker finished alone.
    QTRY_VERIFY_WITH_TIMEOUT(!m_facade->IsUpdateFirmwareRunning(), 4 * AttemptMs());
    // Read after the worker has ended, so that it is the final result and not a progress report.
    QCOMPARE(int(m_registry->LastResult().eGeneralError), 7);
}

// Both rows use the same model; here the value put in host.bulk picks the way of transfer, 1 for
// single blocks and 0 for bulk windows.
void TestAgentsCancelE2e::batchFirmwareAbort_data()
{
    QTest::addColumn<int>("bulk");
    QTest::addColumn<int>("length");
    QTest::newRow("FwUp blocks, one acknowledged each") << 1 << 512 * 1024;
    QTest::newRow("bulk windows, the last block acknowledged") << 0 << 2048 * 1024;
}

void TestAgentsCancelE2e::batchFirmwareAbort()
{
    QFETCH(int, bulk);
    QFETCH(int, length);
    const QByteArray first = VrmpTestNetwork::UniqueMac(0x63, 2);
    const QByteArray second = VrmpTestNetwork::UniqueMac(0x63, 3);
    const QJsonObject model{{"model", "JXQ4700-8G"}, {"firmwareRevision", "Rev.1.00.00"}};
    if (!Bring({first, second}, {model, model}))
        return;
    m_registry->SetDefaultModel(MODELNAME_JXQ4700_8G);
    const QString path = m_dir.filePath(QStringLiteral("batch.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(Body(length)), qint64(length));
    file.close();

    CFakeBatchFwHost host;
    host.facade = m_facade.get();
    host.bulk.store(bulk);
    // Farthest first: the first transfer goes to `first`.
    host.Add(first, QStringLiteral("PC-2"), QStringLiteral("JXQ4700-8G"), QStringLiteral("edge-1"));
    host.Add(second, QStringLiteral("PC-1"), QStringLiteral("JXQ4700-8G"), QStringLiteral("edge-2"));
    host.revisions = {{first, QStringLiteral("Rev.1.00.00")}, {second, QStringLiteral("Rev.1.00.00")}};
    const QString fileRevision = QStringLiteral("Rev.1.02.03");
    auto *run = new SlavesFwupDialog({{first, path, fileRevision}, {second, path, fileRevision}}, host, nullptr,
                                     false);
    run->show();
    QTRY_VERIFY_WITH_TIMEOUT(m_registry->Progress().size() >= 3, 30000);
    QVERIFY(Silence(first));
    // The second switch is silenced as well, though the run has not come to it; the cancel must
    // end the run before it does.
    QVERIFY(Silence(second));
    const auto silent = [&](const QJsonObject &e) { return e.value("event").toString() == "silent"; };
    QVERIFY(m_peer->WaitFor(silent, 1, 10000));

    run->findChild<QPushButton *>(QStringLiteral("pushButtonCancel"))->click();
    // The click returns with the question still open, unlike in batchConfigAbort(), so the test
    // can fetch it and answer it itself.
    CancelMsgDialog *question = run->CurrentCancelDialog();
    QVERIFY(question);
    // Taken with the question open and the transfer still out: blocks sent again while the user
    // thinks fall before the mark, and just the Yes is measured.
    const int from = Mark();
    question->findChild<QPushButton *>(QStringLiteral("pushButtonYes"))->click();

    const StAfter after = Watch(from, first);
    QCOMPARE(after.frames, 0);
    QCOMPARE(after.aborts, 1);
    // Counted from the very first event: the second switch never saw a transfer frame. Watch() has
    // just synced, so the list is up to date.
    const StAfter untouched = After(*m_peer, 0, second);
    QCOMPARE(untouched.frames, 0);
    QTRY_VERIFY_WITH_TIMEOUT(run->IsRunEnded(), 4 * AttemptMs());
    QCOMPARE(run->DispInfoList().at(0).status, SLAVES_FWUP_ABORTED);
    // A target whose transfer never began is reported as aborted too, the same as the one that was
    // cut off.
    QCOMPARE(run->DispInfoList().at(1).status, SLAVES_FWUP_ABORTED);
    delete run;
}

void TestAgentsCancelE2e::configImportClosed()
{
    const QByteArray mac = VrmpTestNetwork::UniqueMac(0x63, 4);
    if (!Bring({mac}, {{{"model", "JXQ4700-8G"}}}))
        return;
    const QString path = m_dir.filePath(QStringLiteral("import.conf"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // One repeat is 45 bytes, so the file has 360000 bytes, enough to be still under way after the
    // ten frames awaited below.
    const QByteArray text = QByteArray("interface port1.0.1\n switchport mode trunk\n!\n").repeated(8000);
    QCOMPARE(file.write(text), qint64(text.size()));
    file.close();

    auto *dialog = new configapplydialog(Raw(mac), m_dialogHost, *m_facade);
    dialog->show();
    m_dialogs.fileAnswers.append(path);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButtonFileSelect"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!dialog->Reading(), 30000);
    dialog->findChild<QPushButton *>(QStringLiteral("pushButtonExecute"))->click();
    const auto block = [&](const QJsonObject &e) { return IsTransferFrame(e) && FromSwitch(e, mac); };
    QVERIFY(m_peer->WaitFor(block, 10, 30000));
    QVERIFY(Silence(mac));
    const auto silent = [&](const QJsonObject &e) { return e.value("event").toString() == "silent"; };
    QVERIFY(m_peer->WaitFor(silent, 1, 10000));

    QSignalSpy closed(dialog, &QDialog::finished);
    const int from = Mark();
    QElapsedTimer clock;
    clock.start();
    // Escape goes through the dialog's own close handling and is delivered at once, so the checks
    // below see its direct effect.
    QTest::keyClick(dialog, Qt::Key_Escape);
    const qint64 closedAfter = clock.elapsed();
    QVERIFY2(closed.count() == 1, "the dialog stays open while its transfer is out");
    QCOMPARE(m_dialogs.boxes,
             QStringList{QStringLiteral("警告:CONFIGのインポートは中断しましたが、"
                                        "エージェントに途中まで届いている可能性があります。")});
    qDebug("the dialog closed %lld ms after the close", static_cast<long long>(closedAfter));
    delete dialog;

    const StAfter after = Watch(from, mac);
    QCOMPARE(after.frames, 0);
    QCOMPARE(after.aborts, 1);
}

void TestAgentsCancelE2e::batchConfigAbort_data()
{
    QTest::addColumn<bool>("import");
    QTest::newRow("import") << true;
    QTest::newRow("export") << false;
}

void TestAgentsCancelE2e::batchConfigAbort()
{
    QFETCH(bool, import);
    const QByteArray mac = VrmpTestNetwork::UniqueMac(0x63, 5);
    const QByteArray line("interface port1.0.1\n switchport mode trunk\n!\n");
    const QByteArray text = line.repeated(8000);
    // The switch holds the same 360000 bytes as `text`, described by one piece and a repeat count.
    // The export row reads this file from it.
    if (!Bring({mac}, {{{"model", "JXQ4700-8G"},
                        {"files", QJsonObject{{"config", QString::fromLatin1(line)}, {"configRepeat", 8000}}}}}))
        return;
    const QString path = m_dir.filePath(import ? QStringLiteral("batch-in.conf") : QStringLiteral("batch-out.conf"));
    // An export writes its file itself, so just the import needs one beforehand.
    if (import) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(text), qint64(text.size()));
    }
    CConfigBatchHost host;
    host.facade = m_facade.get();
    _SlavesInfo agent;
    agent.mac = mac;
    agent.route = QStringLiteral("PC");
    agent.modelName = QStringLiteral("JXQ4700-8G");
    host.agents = {agent};

    // Stays -1 if the question never appears, which the check after the cancel click catches.
    int from = -1;
    // The question is answered Yes; its run ends once the worker has.
    m_dialogs.onExec = [&](QDialog *shown) {
        auto *question = qobject_cast<CancelMsgDialog *>(shown);
        // Any other dialog is accepted at once; neither the mark nor the Yes belongs to it.
        if (!question || question->Type() > 2)
            return int(QDialog::Accepted);
        from = Mark();
        question->findChild<QPushButton *>(QStringLiteral("pushButtonYes"))->click();
        // Stands in for the question's own modal loop: events go on being served, so the worker's
        // end can reach the dialog and accept it. After 20 s without that, the answer is Rejected.
        const bool ended = QTest::qWaitFor([&] { return question->result() == QDialog::Accepted; }, 20000);
        return int(ended ? QDialog::Accepted : QDialog::Rejected);
    };
    std::unique_ptr<CConfigRunDialog> run;
    if (import)
        run = std::make_unique<SlavesConfigApplyDialog>(QList<_SlavesOperate>{{mac, path, QString()}}, host, nullptr);
    else
        run = std::make_unique<SlavesOperateDialog>(QList<_SlavesOperate>{{mac, path, QString()}}, host, nullptr);
    run->show();
    const auto block = [&](const QJsonObject &e) { return IsTransferFrame(e) && FromSwitch(e, mac); };
    QVERIFY(m_peer->WaitFor(block, 10, 30000));
    QVERIFY(Silence(mac));
    const auto silent = [&](const QJsonObject &e) { return e.value("event").toString() == "silent"; };
    QVERIFY(m_peer->WaitFor(silent, 1, 10000));
    run->findChild<QPushButton *>(QStringLiteral("pushButtonCancel"))->click();
    // The question runs inside the click, so by now onExec has returned and the mark is set.
    QVERIFY(from >= 0);

    // The mark dates from just before the Yes, so everything sent while the question waited for
    // the worker is counted as well.
    const StAfter after = Watch(from, mac);
    QCOMPARE(after.frames, 0);
    QCOMPARE(after.aborts, 1);
    QVERIFY(run->IsFinished());
    QCOMPARE(run->Rows().at(0).status, int(CONFIG_ROW_INTERRUPTED));
}

// Provides the QApplication that the dialogs and the calls queued through qApp need.
QTEST_MAIN(TestAgentsCancelE2e)
#include "tst_agents_cancel_e2e.moc"
