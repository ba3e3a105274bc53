// The JXQ4610 tag-VLAN and mirroring dialogs end to end: the settings window of a
// simulated JXQ4610-8G (vrmp_sim_switch on the far end of a veth pair in a private
// network namespace) over the real facade in this process runs each dialog through its
// own button, the test works the dialog's widgets and confirms, and the simulator shows
// what reached it. Needs root; elsewhere it skips with the reason.

#include "EditorDialogsFixture.h"

#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "facade/CNetworkController.h"
#include "protocol/codec/StSearchReply.h"
#include "protocol/netns/VrmpTestNetwork.h"
#include "support/FakeModelRegistry.h"
#include "support/FakeSettingsWindowHost.h"
#include "support/OwnTestHome.h"
#include "switchsettings/CJXQ4700DataUpdateThread.h"
#include "switchsettings/CJXQ4700SettingDisplay.h"
#include "switchsettings/CJXQ4700SettingEditorLauncher.h"
#include "switchsettings/CJXQ4700SettingMirroring.h"
#include "switchsettings/CJXQ4700SettingTagVlan.h"
#include "switchsettings/JXQ4700PortTab.h"
#include "support/ProgramEnd.h"
#include "support/RootTests.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

constexpr int kJxq4610_8G = 11;
constexpr int kPorts = 8;
constexpr double kVlanPortModeAll = 0x1201;
constexpr double kMirroringAll = 0x0605;
const QString kDone = QStringLiteral("設定が完了しました。");

QString Json(const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

// The values of a write as the simulator reports them: INTEGERs as numbers, NULL as null.
QJsonArray Values(const QJsonObject &write)
{
    QJsonArray values;
    for (const QJsonValue &v : write.value(QStringLiteral("values")).toArray()) {
        const QJsonObject o = v.toObject();
        values.append(o.contains(QStringLiteral("int")) ? o.value(QStringLiteral("int")) : QJsonValue());
    }
    return values;
}

// The one visible top-level widget of type T, or null.
template <typename T> T *Shown()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    }
    return nullptr;
}

// Clicks `opener`, which runs a dialog of type T in a nested loop, and calls `work` with
// the dialog once it shows. Whatever `work` leaves undone, the dialog is closed after it,
// so a failed step ends the loop instead of hanging the test. The first failure, or an
// empty text.
template <typename T> QString RunDialog(QPushButton *opener, const std::function<void(T *, QString *)> &work)
{
    QString problem;
    bool opened = false;
    QTimer poll;
    poll.setInterval(0);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        T *dialog = Shown<T>();
        if (!dialog)
            return;
        poll.stop();
        opened = true;
        work(dialog, &problem);
        if (dialog->isVisible()) {
            if (problem.isEmpty())
                problem = QStringLiteral("the dialog stayed open");
            dialog->close();
        }
    });
    poll.start();
    opener->click();
    poll.stop();
    if (!opened && problem.isEmpty())
        problem = QStringLiteral("the dialog did not open");
    return problem;
}

} // namespace

class TestSwitchSettingsEditorsE2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void tagVlanDialogWritesPortThreeOnce();
    void mirroringDialogIsReadBackIntoTheWindow();

private:
    // The switch's extended writes of one function since `from` (an index into the events).
    QList<QJsonObject> Writes(double function, int from);
    // Texts of column 2 of the rows of `table` from `first` to `last` that are shown.
    static QStringList ShownValues(QTableWidget *table, int first, int last);

    CSelectedNetworkIF m_selected;
    FakeModelRegistry m_models;
    FakeNetworkManager m_networkManager;
    std::unique_ptr<VrmpTestNetwork> m_net;
    std::unique_ptr<CNetworkController> m_facade;
    SimSwitchProcess *m_peer = nullptr;
    QByteArray m_mac;
    std::unique_ptr<BoxRecorder> m_boxes;
    std::unique_ptr<FakeSettingsWindowHost> m_host;
    std::unique_ptr<CJXQ4700SettingEditorLauncher> m_launcher;
    std::unique_ptr<CJXQ4700SettingDisplay> m_window;
};

void TestSwitchSettingsEditorsE2e::initTestCase()
{
    OwnTestHome::Enter();
    // The reading pass: one attempt of a request lasts 600 ms instead of 3 s.
    QvzTiming::SetScalePercent(20);
    m_net = std::make_unique<VrmpTestNetwork>();
    QString whyNot;
    if (!m_net->SetUp(&whyNot))
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));

    m_mac = VrmpTestNetwork::UniqueMac(0x5a, 1);
    m_models.SetModel(m_mac, kJxq4610_8G);
    StNetworkControllerSeams seams;
    seams.selectedInterface = &m_selected;
    seams.networkManager = &m_networkManager;
    seams.requestPolicy = &m_models;
    seams.modelRegistry = &m_models;
    seams.addressSource = [] { return QStringList(); };
    m_facade = std::make_unique<CNetworkController>(seams);
    m_selected.Set(m_net->NearInterface(), m_net->NearMac());
    m_facade->Initialize();
    m_facade->Start();
    QCOMPARE(m_facade->NotifyNetworkIFChange(), 0);

    // Every port an access port of VLAN 1; no mirroring.
    QJsonArray values;
    QJsonArray vlanTable;
    for (int port = 1; port <= kPorts; ++port) {
        values.append(QJsonObject{{"function", "port-use"}, {"index", QJsonArray{port}}, {"int", 1}});
        vlanTable.append(port);
        vlanTable.append(0);
        vlanTable.append(0);
        vlanTable.append(1);
        vlanTable.append(1);
        vlanTable.append(1);
    }
    const QJsonObject sw{
        {"mac", VrmpTestNetwork::MacText(m_mac)},
        {"model", "JXQ4610-8G"},
        {"ports", kPorts},
        {"systemName", "SW-editors"},
        {"values", values},
        {"extended",
         QJsonArray{QJsonObject{{"function", "mirroring-all"}, {"pages", QJsonArray{QJsonArray{QJsonValue(), 0}}}},
                    QJsonObject{{"function", "vlan-port-vlan-all"}, {"pages", QJsonArray{vlanTable}}}}}};
    QString error;
    m_peer = m_net->StartPeer({QStringLiteral("--switch"), Json(sw)}, 0, &error);
    QVERIFY2(m_peer, qPrintable(error));

    // The first searches may go out before the capture listens.
    bool found = false;
    QElapsedTimer clock;
    clock.start();
    while (!found && clock.elapsed() < 20000) {
        m_facade->SendSearchRequest();
        QElapsedTimer round;
        round.start();
        while (!found && round.elapsed() < 300) {
            StSearchReply reply;
            memset(&reply, 0, sizeof reply);
            if (m_facade->GetSearchReply(&reply) == QVZ_NTWK_SEARCHREP_EXIST)
                found = QByteArray(reinterpret_cast<const char *>(reply.mac), 6) == m_mac;
            else
                QTest::qWait(10);
        }
    }
    QVERIFY2(found, "the simulated switch was not found");

    m_boxes = std::make_unique<BoxRecorder>();
    m_host = std::make_unique<FakeSettingsWindowHost>();
    m_host->facade = m_facade.get();
    m_host->record(m_mac).modelName = QStringLiteral("JXQ4610-8G");
    m_host->record(m_mac).systemName = QStringLiteral("SW-editors");
    m_host->record(m_mac).treeLabel = QStringLiteral("SW-editors");
    m_host->registered = {Vlan(1, 1, QStringLiteral("default")), Vlan(2, 10, QStringLiteral("ten")),
                          Vlan(3, 20, QStringLiteral("twenty")), Vlan(4, 30, QStringLiteral("thirty"))};
    m_launcher = std::make_unique<CJXQ4700SettingEditorLauncher>();
    m_window = std::make_unique<CJXQ4700SettingDisplay>(*m_host);
    m_window->setEditorLauncher(m_launcher.get());
    m_window->initialize(m_mac);
    m_window->show();
    CJXQ4700DataUpdateThread *reader = m_window->ReaderThread();
    QVERIFY(reader);
    QTRY_VERIFY_WITH_TIMEOUT(reader->isFinished(), 120000);
    QTRY_COMPARE(m_window->WorkingData().nowDataSwitch().mirroringAll.mirrorCount, 0);
    QTRY_COMPARE(m_window->WorkingData().nowDataPort().tagVlan[2].mode, 0);
    // The writes at the protocol's own pace: a reply that is merely slow on a loaded
    // machine must not turn one write into a resend.
    QvzTiming::SetScalePercent(100);
}

void TestSwitchSettingsEditorsE2e::cleanupTestCase()
{
    // Taking the facade down stands for the program's end, which joins its threads.
    const CQvzProgramEnd end;
    if (m_window)
        m_window->close();
    m_window.reset();
    m_launcher.reset();
    m_host.reset();
    m_boxes.reset();
    if (m_facade) {
        m_facade->End();
        QTRY_VERIFY_WITH_TIMEOUT(m_facade->IsEndComplete(), 5000);
    }
    m_facade.reset();
    m_net.reset();
    QvzTiming::SetScalePercent(100);
}

QList<QJsonObject> TestSwitchSettingsEditorsE2e::Writes(double function, int from)
{
    QList<QJsonObject> writes;
    const QList<QJsonObject> &events = m_peer->Events();
    for (int i = from; i < events.size(); ++i) {
        const QJsonObject &e = events.at(i);
        if (e.value(QStringLiteral("event")).toString() == QLatin1String("extendedWrite")
            && e.value(QStringLiteral("function")).toDouble() == function)
            writes.append(e);
    }
    return writes;
}

QStringList TestSwitchSettingsEditorsE2e::ShownValues(QTableWidget *table, int first, int last)
{
    QStringList texts;
    for (int row = first; row <= last; ++row) {
        if (table->isRowHidden(row))
            continue;
        if (const QTableWidgetItem *item = table->item(row, 2))
            texts << item->text().trimmed();
    }
    return texts;
}

// Port 3 becomes a trunk port with native VLAN 1 that joins VLANs 10 and 20 (30 stays
// out): one "vlan-port-mode-all" write carries exactly that port's entry, one pair per
// VLAN of the list with its joined flag, and the port tab shows the port as written.
void TestSwitchSettingsEditorsE2e::tagVlanDialogWritesPortThreeOnce()
{
    CJXQ4700SettingDisplay &window = *m_window;
    window.Tabs()->setCurrentIndex(1);
    window.PortList()->setCurrentRow(2);
    QCOMPARE(window.getSettingPort(), 3);
    // The section opens as the user opens it, showing the port as read.
    QPushButton *section = window.PortButton(PORT_ROW_TAG_VLAN_SECTION);
    QVERIFY(section);
    section->click();
    QCOMPARE(ShownValues(window.PortTable(), PORT_ROW_TAG_VLAN, PORT_ROW_TRUNK_LAST),
             (QStringList{QStringLiteral("アクセスポート"), QStringLiteral("1(default)"), QStringLiteral("-")}));
    QPushButton *tagVlan = window.PortButton(PORT_ROW_TAG_VLAN);
    QVERIFY(tagVlan);
    QTRY_VERIFY(tagVlan->isVisible() && tagVlan->isEnabled());

    m_boxes->boxes.clear();
    m_boxes->whileOpen = [](QDialog *) {
        // The confirmation is up: the dialog shows its end state.
        if (auto *dialog = Shown<CJXQ4700SettingTagVlan>())
            dialog->grab().save(Artefact(QStringLiteral("editors_e2e_tagvlan_port3.png")));
    };
    m_peer->Sync();
    const int before = int(m_peer->Events().size());
    QString problem = RunDialog<CJXQ4700SettingTagVlan>(tagVlan, [](CJXQ4700SettingTagVlan *dialog, QString *failed) {
        if (dialog->ModeCombo()->currentIndex() != 0) {
            *failed = QStringLiteral("port 3 did not open as an access port");
            return;
        }
        dialog->ModeCombo()->setCurrentIndex(1);
        // After "none": the list in order, so index 1 is "1(default)".
        dialog->AccessVlanCombo()->setCurrentIndex(1);
        const QList<QCheckBox *> &boxes = dialog->TrunkCheckBoxes();
        if (boxes.size() != 4 || dialog->AccessVlanCombo()->currentText() != QLatin1String("1(default)")) {
            *failed = QStringLiteral("unexpected VLAN choices");
            return;
        }
        boxes.at(1)->setChecked(true);
        boxes.at(2)->setChecked(true);
        dialog->Form().settingOK->click();
    });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(m_boxes->boxes.size(), 1);
    QCOMPARE(m_boxes->boxes.first().title, QStringLiteral("タグVLAN (Port3)"));

    QTRY_COMPARE_WITH_TIMEOUT(window.MessageBox()->text(), kDone, 30000);
    // A second command would be a queued call: it has run once the queue is empty.
    QCoreApplication::processEvents();
    QVERIFY(m_peer->Sync());
    const QList<QJsonObject> writes = Writes(kVlanPortModeAll, before);
    QCOMPARE(writes.size(), 1);
    QCOMPARE(writes.first().value(QStringLiteral("sequenceIndex")).toInt(-1), 0);
    // Port, mode (trunk), native VLAN, pair count, then (VLAN, joined) per VLAN of the list.
    QCOMPARE(Values(writes.first()), (QJsonArray{3, 1, 1, 4, 1, 0, 10, 1, 20, 1, 30, 0}));

    // "Done" comes from the command; the port tab shows the working data only at the
    // window's next refresh tick, which a loaded machine may run well after it.
    QTRY_COMPARE_WITH_TIMEOUT(ShownValues(window.PortTable(), PORT_ROW_TAG_VLAN, PORT_ROW_TRUNK_LAST),
                              (QStringList{QStringLiteral("トランクポート"), QStringLiteral("1(default)"),
                                           QStringLiteral("10(ten)"), QStringLiteral("20(twenty)")}),
                              30000);
    window.grab().save(Artefact(QStringLiteral("editors_e2e_window_port3.png")));
    m_boxes->whileOpen = nullptr;

    // Opened again, the dialog starts from what was written; Cancel sends nothing.
    const int again = int(m_peer->Events().size());
    window.MessageBox()->setText(QString());
    problem = RunDialog<CJXQ4700SettingTagVlan>(tagVlan, [](CJXQ4700SettingTagVlan *dialog, QString *failed) {
        const QList<QCheckBox *> &boxes = dialog->TrunkCheckBoxes();
        if (dialog->ModeCombo()->currentIndex() != 1
            || dialog->AccessVlanCombo()->currentText() != QLatin1String("1(default)") || boxes.size() != 4
            || boxes.at(0)->isEnabled() || boxes.at(0)->isChecked() || !boxes.at(1)->isChecked()
            || !boxes.at(2)->isChecked() || boxes.at(3)->isChecked())
            *failed = QStringLiteral("port 3 did not reopen as written");
        dialog->Form().settingCancel->click();
    });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCoreApplication::processEvents();
    QVERIFY(m_peer->Sync());
    QCOMPARE(m_boxes->boxes.size(), 1);
    QVERIFY(Writes(kVlanPortModeAll, again).isEmpty());
    QCOMPARE(window.MessageBox()->text(), QString());
}

// Sniffer port 8 copying what port 3 receives: one "mirroring-all" write, and the record
// read back from the switch is what the window's mirroring row then shows.
void TestSwitchSettingsEditorsE2e::mirroringDialogIsReadBackIntoTheWindow()
{
    CJXQ4700SettingDisplay &window = *m_window;
    window.Tabs()->setCurrentIndex(0);
    window.MessageBox()->setText(QString());
    const QTableWidgetItem *cell = window.SwitchTable()->item(72, 2);
    QVERIFY(cell);
    QCOMPARE(cell->text().trimmed(), QStringLiteral("使用しない"));
    QPushButton *mirroring = window.SwitchButton(72);
    QVERIFY(mirroring);
    QTRY_VERIFY(mirroring->isEnabled());

    m_boxes->boxes.clear();
    m_boxes->whileOpen = [](QDialog *) {
        if (auto *dialog = Shown<CJXQ4700SettingMirroring>())
            dialog->grab().save(Artefact(QStringLiteral("editors_e2e_mirroring.png")));
    };
    m_peer->Sync();
    const int before = int(m_peer->Events().size());
    using Mirroring = CJXQ4700SettingMirroring;
    QString problem = RunDialog<Mirroring>(mirroring, [](Mirroring *dialog, QString *failed) {
        if (dialog->PortCount() != kPorts || dialog->SnifferCombo()->currentIndex() != 0) {
            *failed = QStringLiteral("the dialog did not open on an 8-port switch without mirroring");
            return;
        }
        dialog->SnifferCombo()->setCurrentIndex(8);
        dialog->MonitorRadio(3)->setChecked(true);
        dialog->DirectionCombo(3)->setCurrentIndex(1); // "受信"
        dialog->Form().settingOK->click();
    });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QCOMPARE(m_boxes->boxes.size(), 1);

    QTRY_COMPARE_WITH_TIMEOUT(window.MessageBox()->text(), kDone, 30000);
    // A second command would be a queued call: it has run once the queue is empty.
    QCoreApplication::processEvents();
    QVERIFY(m_peer->Sync());
    const QList<QJsonObject> writes = Writes(kMirroringAll, before);
    QCOMPARE(writes.size(), 1);
    // NULL, one entry: sniffer 8, one pair (port 3, received).
    QCOMPARE(Values(writes.first()), (QJsonArray{QJsonValue(), 1, 8, 1, 3, 1}));
    // The switch was read again after the write.
    const QList<QJsonObject> &events = m_peer->Events();
    const int written = int(events.indexOf(writes.first()));
    bool readAgain = false;
    for (int i = written + 1; i < events.size() && !readAgain; ++i) {
        const QJsonObject &e = events.at(i);
        readAgain = e.value(QStringLiteral("event")).toString() == QLatin1String("sent")
            && e.value(QStringLiteral("what")).toString() == QLatin1String("extendedReply")
            && e.value(QStringLiteral("function")).toDouble() == kMirroringAll
            && e.value(QStringLiteral("replyType")).toInt(-1) == 0 && e.value(QStringLiteral("more")).toInt(-1) == 0;
    }
    QVERIFY2(readAgain, "the mirroring setting was not read back");

    const QString readBack = QStringLiteral("スニファポート:8\n    監視ポート:3\n    監視方向:受信");
    QTRY_COMPARE_WITH_TIMEOUT(cell->text().trimmed(), readBack, 30000);
    window.grab().save(Artefact(QStringLiteral("editors_e2e_window_mirroring.png")));
    m_boxes->whileOpen = nullptr;

    // Opened again, the dialog starts from the record read back, and that record equals
    // the one the dialog builds: confirming it unchanged completes without a write.
    const int again = int(m_peer->Events().size());
    window.MessageBox()->setText(QString());
    problem = RunDialog<Mirroring>(mirroring, [](Mirroring *dialog, QString *failed) {
        if (dialog->SnifferCombo()->currentIndex() != 8 || !dialog->MonitorRadio(3)->isChecked()
            || dialog->DirectionCombo(3)->currentIndex() != 1) {
            *failed = QStringLiteral("the dialog did not reopen with the record read back");
            return;
        }
        dialog->Form().settingOK->click();
    });
    QVERIFY2(problem.isEmpty(), qPrintable(problem));
    QTRY_COMPARE_WITH_TIMEOUT(window.MessageBox()->text(), kDone, 30000);
    QVERIFY(m_peer->Sync());
    QVERIFY(Writes(kMirroringAll, again).isEmpty());
    QCOMPARE(cell->text().trimmed(), readBack);
}

QTEST_MAIN(TestSwitchSettingsEditorsE2e)
#include "tst_switchsettings_editors_e2e.moc"
