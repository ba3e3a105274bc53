// The batch CONFIG transfer end to end: the real facade and capture link on one end of
// a veth pair, three simulated switches (one vrmp_sim_switch) in a private network
// namespace on the other. The export writes config_<stamp>/<mac>.conf per switch
// with the switch's own bytes; the import, finding those files by folder search,
// sends them back byte for byte; the result reports and text logs land in the data
// folder. Needs root; elsewhere every test skips.
//
// With MESHLOOK_BENCH_CONFIG_EXPORT=<n> the export case runs over n switches and
// prints its wall time, the time the same transfers take on their own, and the
// overhead per agent beyond its transfer.

#include "AgentDialogsHarness.h"

#include "agents/ConfigApplySelFileDialog.h"
#include "agents/ConfigSaveSelDirDialog.h"
#include "agents/IQvzBatchConfigHost.h"
#include "agents/SlavesConfigApplyDialog.h"
#include "agents/SlavesOperateDialog.h"
#include "common/QvzSaveQueue.h"
#include "common/CStringResorceCommon.h"
#include "common/QvzFolders.h"
#include "common/QvzTiming.h"
#include "common/QvzTransfer.h"
#include "facade/CNetworkController.h"
#include "protocol/netns/VrmpTestNetwork.h"
#include "support/EndToEnd.h"
#include "support/FakeHost.h"
#include "support/FakeModelRegistry.h"
#include "support/OwnTestHome.h"
#include "support/ProgramEnd.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <memory>

namespace {

constexpr int kModelJxq4700_8G = 14;

const unsigned char *Raw(const QByteArray &b)
{
    return reinterpret_cast<const unsigned char *>(b.constData());
}

QString Crc(const QByteArray &data)
{
    QByteArray check;
    QVZCMN_FileDataCalcHashArrayData(Raw(data), &check, data.size());
    return QString::fromLatin1(check.toHex());
}

QByteArray ConfigOf(int n)
{
    return QStringLiteral("hostname rack-%1\ninterface port1.0.%1\n description \"uplink, %1\"\n!\n").arg(n).toUtf8();
}

class CE2eBatchHost : public IQvzBatchConfigHost
{
public:
    QList<_SlavesInfo> agents;
    CAgentBatchState state;
    IQvzNetworkController *facade = nullptr;
    QList<bool> idleChanges;
    QStringList labelChanges;

    void GetSlavesInfoList(QString, unsigned, QList<_SlavesInfo> *out) override { *out = agents; }
    CAgentBatchState &AgentBatchState() override { return state; }
    void SetThreadConditionChangeIdle(bool idle) override { idleChanges.append(idle); }
    IQvzNetworkController *BatchFacade() override { return facade; }
    void ChangeConfigApplyInfo(const QByteArray &mac, const QString &, const QString &file) override
    {
        labelChanges.append(QString::fromLatin1(mac.toHex()) + QLatin1Char('|') + file);
    }
};

QStringList FilesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class TestAgentsBatchConfigE2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void exportedAndImportedBack();

private:
    bool Bring(int switches);

    QTemporaryDir m_dir;
    std::unique_ptr<VrmpTestNetwork> m_net;
    CSelectedNetworkIF m_selected;
    std::unique_ptr<FakeModelRegistry> m_registry;
    FakeHost m_host;
    std::unique_ptr<CNetworkController> m_facade;
    SimSwitchProcess *m_peer = nullptr;
    QList<QByteArray> m_switches;
    CE2eBatchHost m_batch;
    CAnsweringDialogs m_dialogs;
};

void TestAgentsBatchConfigE2e::initTestCase()
{
    QVERIFY(m_dir.isValid());
    OwnTestHome::Enter();
    QVZCMN_RegisterCatalogueTypes();
    // A request attempt lasts 1.5 s: time for a loaded machine.
    QvzTiming::SetScalePercent(50);
    SetQvzUserDialogs(&m_dialogs);
    QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)).removeRecursively();
}

void TestAgentsBatchConfigE2e::cleanup()
{
    // Taking the facade down stands for the program's end, which joins its threads.
    const CQvzProgramEnd end;
    if (m_facade) {
        m_facade->End();
        QTRY_VERIFY_WITH_TIMEOUT(m_facade->IsEndComplete(), 5000);
        m_facade.reset();
    }
    m_peer = nullptr;
    m_net.reset();
    QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)).removeRecursively();
}

bool TestAgentsBatchConfigE2e::Bring(int switches)
{
    m_net = EndToEnd::Segment(1);
    if (!m_net)
        return false;
    m_registry = std::make_unique<FakeModelRegistry>();
    m_registry->SetDefaultModel(kModelJxq4700_8G);
    StNetworkControllerSeams seams;
    seams.selectedInterface = &m_selected;
    seams.requestPolicy = m_registry.get();
    seams.modelRegistry = m_registry.get();
    seams.fileDialogReplies = &m_host;
    seams.settings = &m_host;
    seams.addressSource = [] { return QStringList(); };
    m_facade = std::make_unique<CNetworkController>(seams);
    m_selected.Set(m_net->NearInterface(), m_net->NearMac());
    m_facade->Initialize();
    m_facade->Start();
    if (m_facade->NotifyNetworkIFChange() != 0) {
        QTest::qFail("the capture could not be opened", __FILE__, __LINE__);
        return false;
    }
    QList<QJsonObject> described;
    m_switches.clear();
    m_batch.agents.clear();
    for (int n = 1; n <= switches; ++n) {
        const QByteArray mac = VrmpTestNetwork::UniqueMac(0x5c, static_cast<quint8>(n));
        m_switches.append(mac);
        described.append({{"mac", VrmpTestNetwork::MacText(mac)},
                          {"model", "JXQ4700-8G"},
                          {"files", QJsonObject{{"config", QString::fromUtf8(ConfigOf(n))}}}});
        _SlavesInfo agent;
        agent.mac = mac;
        agent.route = n == 1 ? QStringLiteral("PC") : QStringLiteral("PC-%1").arg(n);
        agent.label = QStringLiteral("rack-%1").arg(n);
        agent.modelName = QStringLiteral("JXQ4700-8G");
        m_batch.agents.append(agent);
    }
    m_batch.facade = m_facade.get();
    m_peer = EndToEnd::StartSwitches(*m_net, described);
    return m_peer != nullptr;
}

void TestAgentsBatchConfigE2e::exportedAndImportedBack()
{
    const int benchSwitches = qEnvironmentVariableIntValue("MESHLOOK_BENCH_CONFIG_EXPORT");
    const int count = benchSwitches > 0 ? qMin(benchSwitches, 250) : 3;
    if (!Bring(count))
        return;

    // The same transfers on their own, one after another: the time on the wire.
    double wireMs = 0;
    if (benchSwitches > 0) {
        QElapsedTimer wire;
        wire.start();
        for (const QByteArray &mac : qAsConst(m_switches)) {
            QByteArray data;
            QCOMPARE(int(m_facade->GetConfigFile(Raw(mac), &data).eQvzRet), 0);
        }
        wireMs = wire.nsecsElapsed() / 1e6;
    }

    // ---- Export ----
    const QString base = m_dir.filePath(QStringLiteral("exports"));
    QVERIFY(QDir().mkpath(base));
    double runMs = 0;
    {
        ConfigSaveSelDirDialog select(m_switches, m_batch, nullptr);
        m_dialogs.fileAnswers = QStringList{base};
        select.findChild<QPushButton *>(QStringLiteral("pushButtonDirSelect"))->click();
        m_dialogs.onExec = [&](QDialog *run) {
            auto *operate = qobject_cast<SlavesOperateDialog *>(run);
            if (!operate)
                return int(QDialog::Rejected);
            QElapsedTimer timer;
            timer.start();
            // A plain event loop, as the dialog's own run has: QTest's waits sleep
            // between their looks and would be counted as the run's overhead.
            QEventLoop loop;
            QTimer look;
            QObject::connect(&look, &QTimer::timeout, &loop, [&] {
                if (operate->IsFinished() || timer.elapsed() > 300000)
                    loop.quit();
            });
            look.start(1);
            loop.exec();
            runMs = timer.nsecsElapsed() / 1e6;
            [&] { QVERIFY(operate->IsFinished()); }();
            if (operate->LogInfo().completedCount != QString::number(m_switches.size()))
                qWarning("export: %s of %d completed", qPrintable(operate->LogInfo().completedCount), int(m_switches.size()));
            return int(QDialog::Accepted);
        };
        QElapsedTimer whole;
        whole.start();
        select.findChild<QPushButton *>(QStringLiteral("pushButtonExecute"))->click();
        // The run's folder is made on a worker; the run follows, and ends the dialog.
        QTRY_COMPARE_WITH_TIMEOUT(select.result(), int(QDialog::Accepted), 300000);
        if (benchSwitches > 0) {
            std::printf("CONFIG export of %d simulated switches: run %.0f ms, the transfers alone %.0f ms (%.0f%% on the wire), "
                        "overhead per agent %.1f ms\n",
                        count, runMs, wireMs, runMs > 0 ? 100.0 * wireMs / runMs : 0.0, (runMs - wireMs) / count);
            std::fflush(stdout);
        }
    }
    const QStringList runs = QDir(base).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCOMPARE(runs.size(), 1);
    QVERIFY(QRegularExpression(QStringLiteral("^config_\\d{14}$")).match(runs.first()).hasMatch());
    const QString runFolder = base + QLatin1Char('/') + runs.first();
    QCOMPARE(FilesIn(runFolder).size(), count);
    for (int n = 1; n <= count; ++n) {
        QFile file(CreateOperateFilePath(runFolder, m_switches.at(n - 1)));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QCOMPARE(file.readAll(), ConfigOf(n));
    }
    if (benchSwitches > 0)
        return;

    // ---- Import of the exported files, found by folder search ----
    {
        ConfigApplySelFileDialog select(m_switches, m_batch, nullptr);
        select.findChild<QRadioButton *>(QStringLiteral("radioButton_dir"))->click();
        m_dialogs.fileAnswers = QStringList{base};
        select.findChild<QPushButton *>(QStringLiteral("pushButtonFileSelDir"))->click();
        m_dialogs.onExec = [&](QDialog *run) {
            auto *apply = qobject_cast<SlavesConfigApplyDialog *>(run);
            if (!apply)
                return int(QDialog::Rejected);
            [&] { QTRY_VERIFY_WITH_TIMEOUT(apply->IsFinished(), 300000); }();
            if (apply->LogInfo().completedCount != QString::number(count))
                qWarning("import: %s completed", qPrintable(apply->LogInfo().completedCount));
            return int(QDialog::Accepted);
        };
        select.findChild<QPushButton *>(QStringLiteral("pushButtonExecute"))->click();
        // The folder is searched on a worker; the run follows.
        QTRY_VERIFY_WITH_TIMEOUT(!select.Searching(), 300000);
        QVERIFY(m_dialogs.boxes.isEmpty());
    }
    for (int n = 1; n <= count; ++n) {
        const QString mac = VrmpTestNetwork::MacText(m_switches.at(n - 1));
        const QByteArray bytes = ConfigOf(n);
        QVERIFY2(m_peer->WaitFor([&](const QJsonObject &e) {
                     return e.value("event").toString() == "config" && e.value("accepted").toBool()
                         && e.value("switch").toString().compare(mac, Qt::CaseInsensitive) == 0
                         && e.value("bytes").toInt() == bytes.size() && e.value("crc").toString() == Crc(bytes);
                 }),
                 qPrintable(mac));
    }
    QCOMPARE(m_batch.labelChanges.size(), count);

    // ---- Reports and logs in the data folder ----
    QTRY_VERIFY_WITH_TIMEOUT(CQvzSaveQueue::Shared().Idle(), 30000);
    for (const QString &kind : {QStringLiteral("cfg_export"), QStringLiteral("cfg_import")}) {
        const QStringList reports = FilesIn(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_RESULT) + QLatin1Char('/') + kind);
        QCOMPARE(reports.size(), 1);
        QVERIFY(reports.first().startsWith(kind + QLatin1Char('_')) && reports.first().endsWith(QStringLiteral(".csv")));
        const QStringList logs = FilesIn(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_LOG) + QLatin1Char('/') + kind);
        QCOMPARE(logs.size(), 1);
        QFile log(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_LOG) + QLatin1Char('/') + kind + QLatin1Char('/') + logs.first());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll().count('\n'), 2 * count); // a start and an end per switch
    }
    QCOMPARE(m_batch.idleChanges, (QList<bool>{true, false, true, false}));
}

QTEST_MAIN(TestAgentsBatchConfigE2e)
#include "tst_agents_batch_config_e2e.moc"
