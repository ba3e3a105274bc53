// The per-agent dialogs and the batch launch as the main window hosts them, built
// offscreen without its own components over the real registry and network model of
// tests/support and the fake facade: the agent settings dialog reading and storing
// through the window, the switch settings window's firmware update in the hidden
// dialog, a firmware status from the transfer thread reaching it, and the batch
// launch and its forwarding slots.

#include "app/QVZmonitor.h"
#include "WindowUnderTest.h"

#include "agents/FirmUpdateDialog.h"
#include "agents/FwSelFileDialog.h"
#include "agents/ConfigApplySelFileDialog.h"
#include "agents/ConfigSaveSelDirDialog.h"
#include "agents/SlavesConfigApplyDialog.h"
#include "agents/SlavesOperateDialog.h"
#include "agents/SlavesFwupDialog.h"
#include "agents/BatchFwHarness.h"
#include "common/QvzTransfer.h"
#include "network/NetworkFixture.h"
#include "support/CutWrites.h"
#include "support/FakeNetworkController.h"

#include "common/QvzFolders.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QToolButton>

using namespace NetworkTest;

namespace {

class CRecordingDialogs : public IQvzUserDialogs
{
public:
    QStringList boxes; // "title:text"
    QStringList fileAnswers; // the file and folder choosers' answers, in order
    std::function<int(QDialog *)> onExec;

    QMessageBox::StandardButton ShowMessageBox(QWidget *, QMessageBox::Icon, const QString &title,
                                               const QString &text, QMessageBox::StandardButtons,
                                               QMessageBox::StandardButton, const QvzBoxButtonTexts &) override
    {
        boxes.append(title + QLatin1Char(':') + text);
        return QMessageBox::Ok;
    }
    void ShowAbout(QWidget *, const QString &, const QString &) override {}
    QString GetOpenFileName(QWidget *, const QString &, const QString &, const QString &) override
    {
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
    QString GetExistingDirectory(QWidget *, const QString &, const QString &) override
    {
        return fileAnswers.isEmpty() ? QString() : fileAnswers.takeFirst();
    }
    QString GetSaveFileName(QWidget *, const QString &, const QString &, const QString &) override { return {}; }
    int Exec(QDialog *dialog) override { return onExec ? onExec(dialog) : int(QDialog::Rejected); }
    void OpenUrl(const QUrl &) override {}
};

} // namespace

class TestAppAgentDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void settingsDialogThroughTheWindow();
    void commentInTheDeviceDialogRefusedSaysWhy();
    void settingsWindowFirmwareUpdate();
    void firmwareStatusFromTheTransferThread();
    void batchFirmwareRevisionReachesTheRegistry();
    void launchWithoutMarks_data();
    void launchWithoutMarks();
    void forwardingWithoutDialog();
    void configBatchThroughTheWindow();
    void batchTakesTheMarksOfItsTab_data();
    void batchTakesTheMarksOfItsTab();
    void settingsWindowOpensTheConfigDialogs_data();
    void settingsWindowOpensTheConfigDialogs();

private:
    std::unique_ptr<Fixture> m_f;
    FakeNetworkController m_facade;
    std::unique_ptr<QVZmonitor> m_window;
    CRecordingDialogs m_dialogs;
};

void TestAppAgentDialogs::initTestCase()
{
    WindowTest::UseOwnHome();
    for (const char *name : {"PC", "S1", "S2"})
        M(QString::fromLatin1(name));
}

void TestAppAgentDialogs::init()
{
    m_dialogs.boxes.clear();
    m_dialogs.fileAnswers.clear();
    m_dialogs.onExec = nullptr;
    m_f.reset(new Fixture);
    m_f->host.SetOwnInterface(M("PC"));
    m_f->Switch(M("S1"));
    m_f->Switch(M("S2"), "JXQ4610-8G");
    FakeNetworkController::Device device;
    device.ip = "10.1.2.3";
    m_facade.SetDevice(M("S1"), device);
    m_facade.SetDevice(M("S2"), device);
    qputenv("MESHLOOK_DANTE", "0");
    StQvzMonitorOptions options =
        WindowTest::Options(&m_dialogs, M("PC"), QStringLiteral("capPC"), QStringLiteral("ethPC"));
    options.registry = m_f->registry.get();
    options.network = m_f->network.get();
    options.agentFacade = &m_facade;
    m_window.reset(new QVZmonitor(options));
}

void TestAppAgentDialogs::cleanup()
{
    if (m_window && m_window->SlaveSettingDisplay())
        m_window->SlaveSettingDisplay()->hide();
    m_window.reset();
    m_f.reset();
    qunsetenv("MESHLOOK_DANTE");
    QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)).removeRecursively();
}

void TestAppAgentDialogs::settingsDialogThroughTheWindow()
{
    const QByteArray mac = M("S1");
    // A label record to change.
    QVERIFY(!m_f->registry->ChangeModelSnaplShotEnable(mac));
    QSignalSpy network(m_window.get(), &QVZmonitor::NotifyNetworkStateUpdate);
    QString title;
    QString address;
    QString after;
    m_dialogs.onExec = [&](QDialog *dialog) {
        auto *settings = qobject_cast<SlaveSettingDialog *>(dialog);
        if (!settings)
            return int(QDialog::Rejected);
        title = settings->windowTitle();
        // The address shows once the agent has answered.
        if (!QTest::qWaitFor([settings] { return settings->RequestsOut() == 0; }))
            return int(QDialog::Rejected);
        address = settings->findChild<QLineEdit *>(QStringLiteral("lineEditIPAddress"))->text();
        auto *label = settings->findChild<QLineEdit *>(QStringLiteral("lineEdit_ModelLabel"));
        label->setText(QStringLiteral("Stage rack"));
        emit label->editingFinished();
        after = settings->windowTitle();
        return int(QDialog::Rejected);
    };
    const QString before = m_f->registry->GetTreeLabel(mac);
    m_window->SlaveBaseSetting(mac);
    QCOMPARE(title, QStringLiteral("機器設定-[%1]").arg(before));
    QCOMPARE(address, QStringLiteral("10.1.2.3"));
    QCOMPARE(m_f->registry->GetModelLabel(mac), QStringLiteral("Stage rack"));
    QCOMPARE(after, QStringLiteral("機器設定-[%1]").arg(m_f->registry->GetTreeLabel(mac)));
    QVERIFY(after.contains(QStringLiteral("Stage rack")));
    QCOMPARE(network.count(), 1);
    QVERIFY(!m_window->GetSlaveSettingDialog());
}

// A comment written in a device's dialog whose save does not reach the snapshot file
// says why in a box; the comment stays in memory.
void TestAppAgentDialogs::commentInTheDeviceDialogRefusedSaysWhy()
{
    // The window reads and writes the comments through the snapshot store.
    StQvzMonitorOptions options =
        WindowTest::Options(&m_dialogs, M("PC"), QStringLiteral("capPC"), QStringLiteral("ethPC"));
    options.registry = m_f->registry.get();
    options.network = m_f->network.get();
    options.snapshot = m_f->snapshot.get();
    options.agentFacade = &m_facade;
    m_window.reset();
    m_window.reset(new QVZmonitor(options));
    const QByteArray mac = M("S1");
    const QString file = m_f->snapshot->SnapshotFilePath();
    QVERIFY(!QFile::exists(file));
    bool edited = false;
    m_dialogs.onExec = [&](QDialog *dialog) {
        auto *settings = qobject_cast<SlaveSettingDialog *>(dialog);
        if (!settings || !QTest::qWaitFor([settings] { return settings->RequestsOut() == 0; }))
            return int(QDialog::Rejected);
        auto *comment = settings->findChild<QLineEdit *>(QStringLiteral("lineEdit_ModelComment"));
        comment->setText(QStringLiteral("Stage left"));
        CDiskFull full(0);
        emit comment->editingFinished();
        // The write runs on the save queue's worker, the disk still full.
        edited = QTest::qWaitFor([this] { return m_f->snapshot->FileWorkDone(); }, 30000);
        return int(QDialog::Rejected);
    };
    m_window->SlaveBaseSetting(mac);
    QVERIFY(edited);
    StQvzSaveResult refused;
    refused.fault = EQvzSaveFault::kNoSpace;
    refused.path = file;
    QCOMPARE(m_dialogs.boxes, QStringList{QStringLiteral("警告:") + refused.userText()});
    CModelCommentInfo kept;
    m_f->snapshot->GetModelCommentInfo(mac, kept);
    QCOMPARE(kept.GetModelComment(), QStringLiteral("Stage left"));
    QVERIFY(!QFile::exists(file));
}

void TestAppAgentDialogs::settingsWindowFirmwareUpdate()
{
    m_window->SlaveBaseSetting(M("S2"));
    QPointer<SlaveSettingDialog> hidden = m_window->GetSlaveSettingDialog();
    QVERIFY(hidden);
    QVERIFY(!hidden->isVisible());
    CJXQ4700SettingDisplay *display = m_window->SlaveSettingDisplay();
    QList<QDialog *> runs;
    m_dialogs.onExec = [&](QDialog *dialog) {
        runs.append(dialog);
        return int(QDialog::Rejected);
    };
    emit display->FirmwareUpdate(QPointer<QWidget>(display), M("S2"));
    emit display->FirmwareUpdate(QPointer<QWidget>(display), M("S2"));
    QCOMPARE(runs.size(), 2);
    QCOMPARE(runs.at(0), runs.at(1));
    QPointer<firmupdatedialog> firmware = qobject_cast<firmupdatedialog *>(runs.at(0));
    QVERIFY(firmware);
    QCOMPARE(hidden->FirmwareUpdateDialog(), firmware.data());
    // Closing the settings window ends the hidden dialog and its firmware dialog.
    display->close();
    QVERIFY(!hidden);
    QVERIFY(!firmware);
}

void TestAppAgentDialogs::firmwareStatusFromTheTransferThread()
{
    m_window->SlaveBaseSetting(M("S2"));
    SlaveSettingDialog *hidden = m_window->GetSlaveSettingDialog();
    QVERIFY(hidden);
    m_dialogs.onExec = [](QDialog *) { return int(QDialog::Rejected); };
    hidden->on_pushButtonUpdate_clicked_JXQ4700(QPointer<QWidget>(), M("S2"));
    firmupdatedialog *firmware = hidden->FirmwareUpdateDialog();
    QVERIFY(firmware);
    // The registry reports what the facade's worker sent, on the worker's thread;
    // nothing arrives for a dialog in state 0, so bring it to a running transfer.
    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("fw.bin"));
    QFile image(path);
    QVERIFY(image.open(QIODevice::WriteOnly));
    image.write(QByteArray(64, 'F'));
    image.close();
    class COneFile : public CRecordingDialogs
    {
    public:
        QString path;
        QString GetOpenFileName(QWidget *, const QString &, const QString &, const QString &) override { return path; }
    };
    // The window's service answers the file choice through the installed one.
    COneFile chooser;
    chooser.path = path;
    SetQvzUserDialogs(&chooser);
    firmware->findChild<QPushButton *>(QStringLiteral("pushButtonFileSelect"))->click();
    QTRY_VERIFY_WITH_TIMEOUT(!firmware->Reading(), 30000);
    SetQvzUserDialogs(&m_dialogs);
    firmware->findChild<QPushButton *>(QStringLiteral("pushButtonUpdate"))->click();
    QCOMPARE(int(firmware->State()), int(firmupdatedialog::FWUP_STATE_REQUESTING));
    IQvzRegistryHost *host = m_window.get();
    QThread *worker = QThread::create([host] {
        host->NotifyStatusFWUpdate(32);
        host->NotifyStatusFWUpdate(64);
    });
    worker->start();
    QVERIFY(worker->wait(20000));
    delete worker;
    QTRY_COMPARE(int(firmware->State()), int(firmupdatedialog::FWUP_STATE_READY));
    QVERIFY(m_dialogs.boxes.isEmpty());
}

// A batch firmware update run from the agent list, through the window, to the switch's
// new revision in the registry (the agent list and the detail view read it there).
void TestAppAgentDialogs::batchFirmwareRevisionReachesTheRegistry()
{
    const QString before = QStringLiteral("Rev.1.00.00");
    const QString after = QStringLiteral("Rev.1.02.03");
    const QByteArray mac = M("S2");
    CModelDetailInfo detail;
    QCOMPARE(m_f->registry->GetModelDetailInfo(mac, detail), 0);
    detail.SetFirmwareRevision(before);
    m_f->registry->SetModelDetailInfo(mac, detail);
    FakeNetworkController::Device device;
    device.ip = "10.1.2.3";
    device.revision = after.toUtf8(); // the switch answers on its new image at once
    m_facade.SetDevice(mac, device);

    QTemporaryDir files;
    const QString path = files.filePath(QStringLiteral("fw.bin"));
    QFile image(path);
    const QByteArray bytes = FwTestImage(MODELNAME_JXQ4610_8G, FwTestBinaryRevision(1, 2, 3, 0));
    QVERIFY(image.open(QIODevice::WriteOnly) && image.write(bytes) == bytes.size());
    image.close();

    QList<_SlavesInfo> agents;
    _SlavesInfo info;
    info.mac = mac;
    info.route = QStringLiteral("PC-1");
    info.label = QStringLiteral("S2");
    info.modelName = QStringLiteral("JXQ4610-8G");
    info.fwupCheck = true;
    agents.append(info);
    m_window->SetSlavesInfoList(QStringLiteral("test"), __LINE__, &agents);

    QStringList shown;
    bool ended = false;
    m_dialogs.fileAnswers = QStringList{path};
    m_dialogs.onExec = [&](QDialog *dialog) {
        shown.append(QString::fromLatin1(dialog->metaObject()->className()));
        if (auto *step1 = qobject_cast<FwSelFileDialog *>(dialog)) {
            dialog->findChild<QPushButton *>(QStringLiteral("FwFileSelBtn"))->click();
            // The chosen file is checked on a worker.
            (void)QTest::qWaitFor([step1] { return !step1->Reading(); }, 30000);
            dialog->findChild<QPushButton *>(QStringLiteral("pushButtonExecute"))->click();
        } else if (auto *run = qobject_cast<SlavesFwupDialog *>(dialog)) {
            ended = QTest::qWaitFor([run] { return run->IsRunEnded() && !run->IsWorkerRunning(); }, 30000);
        }
        return int(QDialog::Accepted);
    };
    m_window->findChild<QToolButton *>(QStringLiteral("toolButton_FwUp"))->click();
    QCOMPARE(shown, (QStringList{QStringLiteral("FwSelFileDialog"), QStringLiteral("SlavesFwupDialog")}));
    QVERIFY(ended);
    QCOMPARE(m_facade.macsOf(QStringLiteral("ExecuteFwUpdate")) + m_facade.macsOf(QStringLiteral("SetBulkFile:1")),
             QList<QByteArray>{mac});
    CModelDetailInfo updated;
    QCOMPARE(m_f->registry->GetModelDetailInfo(mac, updated), 0);
    QCOMPARE(updated.GetFirmwareRevision(), after);
    QVERIFY(m_dialogs.boxes.isEmpty());
}

void TestAppAgentDialogs::launchWithoutMarks_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("title");
    QTest::newRow("firmware update") << "toolButton_FwUp" << "ファームウェア更新";
    QTest::newRow("CONFIG import") << "toolButton_Config_Apply" << "CONFIGのインポート";
    QTest::newRow("CONFIG export") << "toolButton_Config_Save" << "CONFIGのエクスポート";
}

void TestAppAgentDialogs::launchWithoutMarks()
{
    QFETCH(QString, button);
    QFETCH(QString, title);
    bool ran = false;
    m_dialogs.onExec = [&](QDialog *) {
        ran = true;
        return int(QDialog::Rejected);
    };
    auto *tool = m_window->findChild<QToolButton *>(button);
    QVERIFY(tool);
    tool->click();
    QCOMPARE(m_dialogs.boxes, QStringList{title + QStringLiteral(":操作対象となるエージェントが選択されていません。")});
    QVERIFY(!ran);
}

void TestAppAgentDialogs::forwardingWithoutDialog()
{
    IQvzFileDialogReplies *replies = m_window.get();
    QSignalSpy posted(m_window->BatchLaunch(), &CBatchLaunch::replyCountPosted);
    QSignalSpy maxima(m_window->BatchLaunch(), &CBatchLaunch::maxReplyCountPosted);
    const QByteArray mac = M("S1");
    QThread *transfer = QThread::create([&] {
        replies->SetFwMaxReplyCount(4);
        replies->SetFwReplyCount(1, reinterpret_cast<const quint8 *>(mac.constData()));
        replies->SetConfigMaxReplyCount(4);
        replies->SetConfigReplyCount(1);
    });
    transfer->start();
    QVERIFY(transfer->wait(20000));
    delete transfer;
    QCoreApplication::processEvents();
    QCOMPARE(posted.count() + maxima.count(), 0);
}

// The CONFIG tab's export and import as the window runs them: its marked agents, its
// facade, its idle hold, the import's reply counts forwarded to the run dialog and
// the imported file recorded in the agent's label.
void TestAppAgentDialogs::configBatchThroughTheWindow()
{
    QList<_SlavesInfo> agents;
    for (const char *name : {"S1", "S2"}) {
        _SlavesInfo agent;
        agent.mac = M(QString::fromLatin1(name));
        agent.route = agents.isEmpty() ? QStringLiteral("PC") : QStringLiteral("PC-1");
        agent.label = QString::fromLatin1(name);
        agent.configCheck = true;
        agents.append(agent);
        m_facade.Edit(agent.mac, [&](FakeNetworkController::Device &d) { d.configFile = "config " + QByteArray(name); });
    }
    m_window->SetSlavesInfoList(QStringLiteral("test"), __LINE__, &agents);
    // A label record for the imported file to be recorded in.
    QVERIFY(!m_f->registry->ChangeModelSnaplShotEnable(M("S1")));
    QTemporaryDir dir;

    QStringList ran;
    bool idleDuringRun = false;
    m_dialogs.onExec = [&](QDialog *dialog) {
        ran.append(QString::fromLatin1(dialog->metaObject()->className()));
        if (auto *select = qobject_cast<ConfigSaveSelDirDialog *>(dialog)) {
            m_dialogs.fileAnswers = QStringList{dir.path()};
            select->findChild<QPushButton *>(QStringLiteral("pushButtonDirSelect"))->click();
            select->findChild<QPushButton *>(QStringLiteral("pushButtonExecute"))->click();
            // The run's folder is made on a worker; the run follows.
            (void)QTest::qWaitFor([&ran] { return ran.size() > 1; }, 30000);
        } else if (auto *run = qobject_cast<CConfigRunDialog *>(dialog)) {
            idleDuringRun = m_window->GetThreadConditionChangeIdle();
            if (auto *apply = qobject_cast<SlavesConfigApplyDialog *>(run)) {
                // The transfer's counts travel through the window to the open run.
                IQvzFileDialogReplies *replies = m_window.get();
                replies->SetConfigMaxReplyCount(1);
                replies->SetConfigReplyCount(1);
                (void)apply;
            }
            (void)QTest::qWaitFor([run] { return run->IsFinished(); }, 30000);
        } else if (auto *apply = qobject_cast<ConfigApplySelFileDialog *>(dialog)) {
            apply->findChild<QRadioButton *>(QStringLiteral("radioButton_dir"))->click();
            m_dialogs.fileAnswers = QStringList{dir.path()};
            apply->findChild<QPushButton *>(QStringLiteral("pushButtonFileSelDir"))->click();
            apply->findChild<QPushButton *>(QStringLiteral("pushButtonExecute"))->click();
            // The folder is searched on a worker; the run follows.
            (void)QTest::qWaitFor([apply] { return !apply->Searching(); }, 30000);
        }
        return int(QDialog::Accepted);
    };
    m_window->findChild<QToolButton *>(QStringLiteral("toolButton_Config_Save"))->click();
    QCOMPARE(ran, (QStringList{QStringLiteral("ConfigSaveSelDirDialog"), QStringLiteral("SlavesOperateDialog")}));
    QVERIFY(idleDuringRun);
    QVERIFY(!m_window->GetThreadConditionChangeIdle());
    const QStringList runs = QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(runs.size(), 1);
    QFile exported(CreateOperateFilePath(dir.path() + QLatin1Char('/') + runs.first(), M("S2")));
    QVERIFY(exported.open(QIODevice::ReadOnly));
    QCOMPARE(exported.readAll(), QByteArray("config S2"));

    ran.clear();
    m_window->findChild<QToolButton *>(QStringLiteral("toolButton_Config_Apply"))->click();
    QCOMPARE(ran, (QStringList{QStringLiteral("ConfigApplySelFileDialog"), QStringLiteral("SlavesConfigApplyDialog")}));
    QVERIFY(m_dialogs.boxes.isEmpty());
    QCOMPARE(m_facade.macsOf(QStringLiteral("SetConfigFile")), (QList<QByteArray>{M("S2"), M("S1")}));
    QCOMPARE(m_window->BatchLaunch()->LastMaxReplyCount(EQvzBatchKind::ConfigApply), 1);
    CModelLabelInfo label;
    m_f->registry->GetModelLabelInfo(M("S1"), label);
    QCOMPARE(label.GetConfigApplyFile(), CreateOperateFilePath(dir.path() + QLatin1Char('/') + runs.first(), M("S1")));
    QVERIFY(!m_window->GetThreadConditionChangeIdle());
}

// Each tab's batch runs on the agents marked in that tab: S1 is marked for the
// firmware update, S2 for the CONFIG transfers.
void TestAppAgentDialogs::batchTakesTheMarksOfItsTab_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("dialogClass");
    QTest::addColumn<QString>("agent");
    QTest::newRow("firmware update") << "toolButton_FwUp" << "FwSelFileDialog" << "S1";
    QTest::newRow("CONFIG import") << "toolButton_Config_Apply" << "ConfigApplySelFileDialog" << "S2";
    QTest::newRow("CONFIG export") << "toolButton_Config_Save" << "ConfigSaveSelDirDialog" << "S2";
}

void TestAppAgentDialogs::batchTakesTheMarksOfItsTab()
{
    QFETCH(QString, button);
    QFETCH(QString, dialogClass);
    QFETCH(QString, agent);
    QList<_SlavesInfo> agents;
    for (const char *name : {"S1", "S2"}) {
        _SlavesInfo info;
        info.mac = M(QString::fromLatin1(name));
        info.route = agents.isEmpty() ? QStringLiteral("PC") : QStringLiteral("PC-1");
        info.label = QString::fromLatin1(name);
        info.fwupCheck = agents.isEmpty();
        info.configCheck = !agents.isEmpty();
        agents.append(info);
    }
    m_window->SetSlavesInfoList(QStringLiteral("test"), __LINE__, &agents);
    QStringList shown;
    QList<QByteArray> macs;
    m_dialogs.onExec = [&](QDialog *dialog) {
        shown.append(QString::fromLatin1(dialog->metaObject()->className()));
        if (auto *firmware = qobject_cast<FwSelFileDialog *>(dialog))
            macs = firmware->Macs();
        else if (auto *apply = qobject_cast<ConfigApplySelFileDialog *>(dialog))
            macs = apply->Macs();
        else if (auto *save = qobject_cast<ConfigSaveSelDirDialog *>(dialog))
            macs = save->Macs();
        return int(QDialog::Rejected);
    };
    m_window->findChild<QToolButton *>(button)->click();
    QCOMPARE(shown, QStringList{dialogClass});
    QCOMPARE(macs, QList<QByteArray>{M(agent)});
    QVERIFY(m_dialogs.boxes.isEmpty());
}

// The settings window's CONFIG buttons open the single-agent export and import for
// its switch, over the settings window.
void TestAppAgentDialogs::settingsWindowOpensTheConfigDialogs_data()
{
    QTest::addColumn<QByteArray>("slot");
    QTest::addColumn<QString>("dialogClass");
    QTest::newRow("CONFIG export") << QByteArray("onButtonConfigSave") << "ConfiglSaveDialog";
    QTest::newRow("CONFIG import") << QByteArray("onButtonConfigApply") << "configapplydialog";
}

void TestAppAgentDialogs::settingsWindowOpensTheConfigDialogs()
{
    QFETCH(QByteArray, slot);
    QFETCH(QString, dialogClass);
    m_window->SlaveBaseSetting(M("S2"));
    CJXQ4700SettingDisplay *display = m_window->SlaveSettingDisplay();
    QVERIFY(display);
    QStringList shown;
    QWidget *over = nullptr;
    m_dialogs.onExec = [&](QDialog *dialog) {
        shown.append(QString::fromLatin1(dialog->metaObject()->className()));
        over = dialog->parentWidget();
        return int(QDialog::Rejected);
    };
    QVERIFY(QMetaObject::invokeMethod(display, slot.constData()));
    QCOMPARE(shown, QStringList{dialogClass});
    QCOMPARE(over, static_cast<QWidget *>(display));
}

QTEST_MAIN(TestAppAgentDialogs)
#include "tst_app_agent_dialogs.moc"
