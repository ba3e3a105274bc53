// The per-agent dialogs end to end: the real facade and capture link on one end of a
// veth pair, a simulated switch (vrmp_sim_switch) in a private network namespace on
// the other. A CONFIG exported by its dialog to a file and imported back by the other
// reaches the switch byte for byte; a firmware update started in the dialog shows
// its progress up to the file's length, the statuses coming from the facade's worker
// through the registry's seam and the queued road of the batch launch. Needs root;
// elsewhere every test skips.

#include "AgentDialogsHarness.h"

#include "agents/BatchLaunch.h"
#include "agents/ConfigApplyDialog.h"
#include "agents/ConfigSaveDialog.h"
#include "agents/FirmUpdateDialog.h"
#include "agents/SlaveSettingDialog.h"
#include "facade/CNetworkController.h"
#include "common/QvzTiming.h"
#include "common/QvzTransfer.h"
#include "protocol/netns/VrmpTestNetwork.h"
#include "support/EndToEnd.h"
#include "support/FakeHost.h"
#include "support/FakeModelRegistry.h"
#include "support/OwnTestHome.h"
#include "support/ProgramEnd.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>

namespace {

constexpr int kModelJxq4700_8G = 14; // the FwUp family, no bulk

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

// A synthetic firmware image: the kind signature and a revision in a 512-byte header
// scrambled with our own table, then a body that is not all one byte.
QByteArray FirmwareImage(int length, const QByteArray &signature)
{
    QByteArray image(length, '\0');
    for (int i = 0; i < length; ++i)
        image[i] = static_cast<char>((i * 31 + (i >> 9)) & 0xFF);
    QByteArray header(QVZCMN_FW_SALT_LENGTH, '\0');
    header.replace(0, signature.size(), signature);
    header.replace(12, 4, QByteArray("\x02\x01\x05\x00", 4));
    libfwSalt(reinterpret_cast<unsigned char *>(header.data()), header.size());
    image.replace(0, header.size(), header);
    return image;
}

// The registry as the facade sees it, handing each firmware status on as the main
// window does: to the batch launch, which carries it queued to the settings dialog.
class CForwardingRegistry : public FakeModelRegistry
{
public:
    std::atomic<CBatchLaunch *> launch{nullptr};
    int FwUpStatusUpdateRequest(int progress, StQvzRetWithSwitchResult result, bool noBatch) override
    {
        FakeModelRegistry::FwUpStatusUpdateRequest(progress, result, noBatch);
        if (CBatchLaunch *to = launch.load())
            to->NotifyStatusFWUpdate(progress);
        return 0;
    }
};

class CSettingsOnly : public IQvzBatchLaunchHost
{
public:
    SlaveSettingDialog *settings = nullptr;
    QList<QByteArray> CheckedAgentMacs(int) override { return {}; }
    QWidget *LaunchParent() override { return nullptr; }
    QDialog *CreateBatchDialog(EQvzBatchKind, const QList<QByteArray> &, QWidget *) override { return nullptr; }
    SlaveSettingDialog *CurrentSettingDialog() override { return settings; }
};

} // namespace

class TestAgentsDialogsE2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void configExportedAndImportedBack();
    void firmwareUpdateShowsItsProgress();

private:
    bool Bring(const QJsonObject &sw);

    QTemporaryDir m_dir;
    std::unique_ptr<VrmpTestNetwork> m_net;
    CSelectedNetworkIF m_selected;
    std::unique_ptr<CForwardingRegistry> m_registry;
    FakeHost m_host;
    std::unique_ptr<CNetworkController> m_facade;
    SimSwitchProcess *m_peer = nullptr;
    QByteArray m_switch;
    CFakeAgentDialogsHost m_dialogHost;
    CAnsweringDialogs m_dialogs;
};

void TestAgentsDialogsE2e::initTestCase()
{
    QVERIFY(m_dir.isValid());
    OwnTestHome::Enter();
    // A request attempt lasts 1.5 s: time for a loaded machine.
    QvzTiming::SetScalePercent(50);
    SetQvzUserDialogs(&m_dialogs);
}

void TestAgentsDialogsE2e::init()
{
    m_dialogs.boxes.clear();
    m_dialogs.fileAnswers.clear();
    m_dialogs.onExec = nullptr;
    m_dialogHost = CFakeAgentDialogsHost();
    m_dialogHost.registryType = static_cast<EModelNameType>(kModelJxq4700_8G);
}

void TestAgentsDialogsE2e::cleanup()
{
    // Taking the facade down stands for the program's end, which joins its threads.
    const CQvzProgramEnd end;
    if (m_registry)
        m_registry->launch.store(nullptr);
    if (m_facade) {
        m_facade->End();
        QTRY_VERIFY_WITH_TIMEOUT(m_facade->IsEndComplete(), 5000);
        m_facade.reset();
    }
    m_peer = nullptr;
    m_net.reset();
}

bool TestAgentsDialogsE2e::Bring(const QJsonObject &sw)
{
    m_net = EndToEnd::Segment(1);
    if (!m_net)
        return false;
    m_registry = std::make_unique<CForwardingRegistry>();
    m_registry->SetDefaultModel(kModelJxq4700_8G);
    m_switch = VrmpTestNetwork::UniqueMac(0x5a, 1);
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
    QJsonObject described = sw;
    described.insert(QStringLiteral("mac"), VrmpTestNetwork::MacText(m_switch));
    m_peer = EndToEnd::StartSwitches(*m_net, {described});
    return m_peer != nullptr;
}

void TestAgentsDialogsE2e::configExportedAndImportedBack()
{
    // Small enough that the switch's reports never fill their pipe while the dialog
    // holds the GUI thread in its blocking read.
    if (!Bring({{"model", "JXQ4700-8G"},
                {"files", QJsonObject{{"config", "interface port1.0.1\n switchport mode trunk\n"
                                                 " description \"uplink - core\"\n!\n"},
                                      {"configRepeat", 12}}}}))
        return;
    const QString path = m_dir.filePath(QStringLiteral("exported.conf"));
    m_dialogs.fileAnswers.append(path);
    {
        ConfiglSaveDialog save(Raw(m_switch), m_dialogHost, *m_facade);
        save.show();
        save.findChild<QPushButton *>(QStringLiteral("pushButtonExecute"))->click();
        // The transfer runs on a worker; the bound only shows a hang.
        QTRY_COMPARE_WITH_TIMEOUT(save.findChild<QLabel *>(QStringLiteral("label_detail"))->text(),
                                  QStringLiteral("CONFIGのエクスポートが完了しました。"), 120000);
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray exported = file.readAll();
    file.close();
    QCOMPARE(exported, QByteArray("interface port1.0.1\n switchport mode trunk\n description \"uplink - core\"\n!\n")
                           .repeated(12));

    m_dialogs.fileAnswers.append(path);
    {
        configapplydialog apply(Raw(m_switch), m_dialogHost, *m_facade);
        apply.findChild<QPushButton *>(QStringLiteral("pushButtonFileSelect"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!apply.Reading(), 30000);
        apply.show();
        apply.findChild<QPushButton *>(QStringLiteral("pushButtonExecute"))->click();
        QTRY_COMPARE_WITH_TIMEOUT(apply.findChild<QLabel *>(QStringLiteral("label_detail"))->text(),
                                  QStringLiteral("CONFIGのインポートが完了しました。"), 120000);
    }
    QVERIFY(m_peer->WaitFor([&](const QJsonObject &e) {
        return e.value("event").toString() == "config" && e.value("accepted").toBool()
            && e.value("bytes").toInt() == exported.size() && e.value("crc").toString() == Crc(exported);
    }));
    QCOMPARE(m_dialogHost.log.size(), 1);
    QVERIFY(m_dialogHost.log.first().endsWith(QLatin1Char('|') + path));
}

void TestAgentsDialogsE2e::firmwareUpdateShowsItsProgress()
{
    if (!Bring({{"model", "JXQ4700-8G"}}))
        return;
    const QByteArray image = FirmwareImage(48 * 1024 + 100, "J470");
    const QString path = m_dir.filePath(QStringLiteral("fw.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(image), qint64(image.size()));
    file.close();

    SlaveSettingDialog settings(m_switch, m_dialogHost.registryType, false, m_dialogHost, *m_facade);
    CSettingsOnly launchHost;
    launchHost.settings = &settings;
    CBatchLaunch launch(launchHost);
    m_registry->launch.store(&launch);

    QList<int> seen;
    bool ended = false;
    m_dialogs.onExec = [&](QDialog *run) -> int {
        auto *firmware = qobject_cast<firmupdatedialog *>(run);
        if (!firmware)
            return int(QDialog::Rejected);
        m_dialogs.fileAnswers.append(path);
        firmware->findChild<QPushButton *>(QStringLiteral("pushButtonFileSelect"))->click();
        (void)QTest::qWaitFor([firmware] { return !firmware->Reading(); }, 30000);
        auto *bar = firmware->findChild<QProgressBar *>(QStringLiteral("progressBar"));
        connect(bar, &QProgressBar::valueChanged, firmware, [&](int value) { seen.append(value); });
        firmware->findChild<QPushButton *>(QStringLiteral("pushButtonUpdate"))->click();
        ended = QTest::qWaitFor([&] { return firmware->State() == firmupdatedialog::FWUP_STATE_READY; }, 120000);
        return int(QDialog::Rejected);
    };
    settings.findChild<QPushButton *>(QStringLiteral("pushButtonUpdate"))->click();
    QVERIFY(ended);
    QVERIFY(m_dialogs.boxes.isEmpty());
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.last(), image.size());
    for (int i = 1; i < seen.size(); ++i)
        QVERIFY2(seen.at(i) >= seen.at(i - 1), "progress went back");
    QCOMPARE(m_registry->Progress().last(), image.size());
    QVERIFY(m_peer->WaitFor([&](const QJsonObject &e) {
        return e.value("event").toString() == "firmware" && e.value("accepted").toBool()
            && e.value("bytes").toInt() == image.size() && e.value("crc").toString() == Crc(image);
    }));
}

QTEST_MAIN(TestAgentsDialogsE2e)
#include "tst_agents_dialogs_e2e.moc"
