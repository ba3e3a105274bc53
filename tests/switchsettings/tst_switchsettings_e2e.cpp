// End to end with the real facade in this process: the settings window of a simulated
// JXQ4610-8G (vrmp_sim_switch) on the far end of a veth pair in a private network
// namespace reads the switch, and a switch command (flow control, row 70) and a port
// command (port 1's basic settings, item 1) reach the switch's stored values. Needs
// root; elsewhere it skips with the reason.

#include "facade/CNetworkController.h"
#include "protocol/codec/StSearchReply.h"
#include "common/QvzResult.h"
#include "common/QvzTiming.h"
#include "protocol/netns/VrmpTestNetwork.h"
#include "support/FakeModelRegistry.h"
#include "support/FakeSettingsWindowHost.h"
#include "support/OnWorker.h"
#include "support/OwnTestHome.h"
#include "support/ProgramEnd.h"
#include "switchsettings/CJXQ4700DataUpdateThread.h"
#include "switchsettings/CJXQ4700SettingDisplay.h"
#include "support/RootTests.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QtTest>

#include <cstring>
#include <memory>

namespace {

constexpr int kJxq4610_8G = 11;
constexpr int kJxq4700_24G = 15;

QString Json(const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact)); }

// The test's main thread is the window's thread. The facade is taken down (its
// workers joined) only at the program's end, after the window closed.
using Facade = std::unique_ptr<CNetworkController, CQvzDeleteAtProgramEnd>;

} // namespace

class TestSwitchSettingsE2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void commandsReachTheSwitch();
    void readingPassOfAJxq4700_24G();

private:
    // The facade on the near end; null after a skip.
    Facade Bring(VrmpTestNetwork &net);
    bool Found(CNetworkController &facade, const QByteArray &mac);
    CSelectedNetworkIF m_selected;
    FakeModelRegistry m_models;
    FakeNetworkManager m_networkManager;
};

void TestSwitchSettingsE2e::initTestCase()
{
    OwnTestHome::Enter();
    // One attempt of a request lasts 600 ms instead of 3 s.
    QvzTiming::SetScalePercent(20);
}

void TestSwitchSettingsE2e::commandsReachTheSwitch()
{
    VrmpTestNetwork net;
    QString whyNot;
    if (!net.SetUp(&whyNot))
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));
    const QByteArray mac = VrmpTestNetwork::UniqueMac(0x58, 1);
    m_models.SetModel(mac, kJxq4610_8G);
    StNetworkControllerSeams seams;
    seams.selectedInterface = &m_selected;
    seams.networkManager = &m_networkManager;
    seams.requestPolicy = &m_models;
    seams.modelRegistry = &m_models;
    seams.addressSource = [] { return QStringList(); };
    Facade facade(new CNetworkController(seams));
    m_selected.Set(net.NearInterface(), net.NearMac());
    facade->Initialize();
    facade->Start();
    QCOMPARE(facade->NotifyNetworkIFChange(), 0);

    QJsonArray values;
    for (int port = 1; port <= 8; ++port)
        values.append(QJsonObject{{"function", "port-use"}, {"index", QJsonArray{port}}, {"int", 1}});
    const QJsonObject sw{{"mac", VrmpTestNetwork::MacText(mac)},
                         {"model", "JXQ4610-8G"},
                         {"ports", 8},
                         {"systemName", "SW-e2e"},
                         {"values", values},
                         {"extended", QJsonArray{QJsonObject{{"function", "flow-control-system-use"},
                                                             {"pages", QJsonArray{QJsonArray{0, 1}}}}}}};
    QString error;
    SimSwitchProcess *peer = net.StartPeer({QStringLiteral("--switch"), Json(sw)}, 0, &error);
    QVERIFY2(peer, qPrintable(error));
    // The first searches may go out before the capture listens.
    bool found = false;
    QElapsedTimer clock;
    clock.start();
    while (!found && clock.elapsed() < 20000) {
        facade->SendSearchRequest();
        QElapsedTimer round;
        round.start();
        while (!found && round.elapsed() < 300) {
            StSearchReply reply;
            memset(&reply, 0, sizeof reply);
            if (facade->GetSearchReply(&reply) == QVZ_NTWK_SEARCHREP_EXIST)
                found = QByteArray(reinterpret_cast<const char *>(reply.mac), 6) == mac;
            else
                QTest::qWait(10);
        }
    }
    QVERIFY2(found, "the simulated switch was not found");

    {
        FakeSettingsWindowHost host;
        host.facade = facade.get();
        host.record(mac).modelName = QStringLiteral("JXQ4610-8G");
        host.record(mac).systemName = QStringLiteral("SW-e2e");
        FakeSettingsDialogs dialogs;
        SetQvzUserDialogs(&dialogs);
        CJXQ4700SettingDisplay window(host);
        window.initialize(mac);
        window.show();
        CJXQ4700DataUpdateThread *reader = window.ReaderThread();
        QVERIFY(reader);
        QTRY_VERIFY_WITH_TIMEOUT(reader->isFinished(), 120000);
        QTRY_COMPARE(window.WorkingData().nowDataSwitch().flowControlSystemUse, 1);
        QTRY_COMPARE(window.WorkingData().nowDataPort().portUse[0], 1);

        // Row 70 off, as the toggle sends it.
        emit window.execCommand_Switch(70, 0);
        QTRY_COMPARE_WITH_TIMEOUT(window.MessageBox()->text(), QStringLiteral("設定が完了しました。"), 30000);
        QCOMPARE(window.WorkingData().nowDataSwitch().flowControlSystemUse, 0);
        int flow = -1;
        // Read back as the program reads it: by the settings window's reader, a worker.
        const auto read = QvzOnWorker([&facade, &mac, &flow] {
            return facade->GetFlowControlSystemUse(reinterpret_cast<const unsigned char *>(mac.constData()), &flow);
        });
        QCOMPARE(read, 0u);
        QCOMPARE(flow, 0);

        // Port 1 off, the other basic settings as read.
        window.MessageBox()->setText(QString());
        nowData_Port_t port = window.WorkingData().nowDataPort();
        port.portUse[0] = 0;
        emit window.execCommand_Port(1, QVariant::fromValue(port), false, 0);
        QTRY_COMPARE_WITH_TIMEOUT(window.MessageBox()->text(), QStringLiteral("設定が完了しました。"), 30000);
        const QJsonObject stored =
            peer->Command({{"cmd", "values"}, {"mac", VrmpTestNetwork::MacText(mac)}}).value(QStringLiteral("values")).toObject();
        QCOMPARE(stored.value(QStringLiteral("202/1")).toObject().value(QStringLiteral("int")).toInt(-1), 0);
        QCOMPARE(stored.value(QStringLiteral("202/2")).toObject().value(QStringLiteral("int")).toInt(-1), 1);
        window.close();
        SetQvzUserDialogs(nullptr);
    }
    {
        // The program ends its facade only at its end.
        const CQvzProgramEnd end;
        facade->End();
        QTRY_VERIFY_WITH_TIMEOUT(facade->IsEndComplete(), 5000);
    }
}


Facade TestSwitchSettingsE2e::Bring(VrmpTestNetwork &net)
{
    StNetworkControllerSeams seams;
    seams.selectedInterface = &m_selected;
    seams.networkManager = &m_networkManager;
    seams.requestPolicy = &m_models;
    seams.modelRegistry = &m_models;
    seams.addressSource = [] { return QStringList(); };
    Facade facade(new CNetworkController(seams));
    m_selected.Set(net.NearInterface(), net.NearMac());
    facade->Initialize();
    facade->Start();
    if (facade->NotifyNetworkIFChange() != 0)
        return nullptr;
    return facade;
}

bool TestSwitchSettingsE2e::Found(CNetworkController &facade, const QByteArray &mac)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        facade.SendSearchRequest();
        QElapsedTimer round;
        round.start();
        while (round.elapsed() < 300) {
            StSearchReply reply;
            memset(&reply, 0, sizeof reply);
            if (facade.GetSearchReply(&reply) != QVZ_NTWK_SEARCHREP_EXIST)
                QTest::qWait(10);
            else if (QByteArray(reinterpret_cast<const char *>(reply.mac), 6) == mac)
                return true;
        }
    }
    return false;
}

// Not a bound: the figure (time, requests a second) is printed for the record.
void TestSwitchSettingsE2e::readingPassOfAJxq4700_24G()
{
    VrmpTestNetwork net;
    QString whyNot;
    if (!net.SetUp(&whyNot))
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));
    const QByteArray mac = VrmpTestNetwork::UniqueMac(0x58, 2);
    m_models.SetModel(mac, kJxq4700_24G);
    Facade facade = Bring(net);
    QVERIFY(facade);
    QString error;
    SimSwitchProcess *peer = net.StartPeer(
        {QStringLiteral("--switch"),
         Json({{"mac", VrmpTestNetwork::MacText(mac)}, {"model", "JXQ4700-24G"}, {"ports", 24}, {"systemName", "SW"}})},
        0, &error);
    QVERIFY2(peer, qPrintable(error));
    QVERIFY2(Found(*facade, mac), "the simulated switch was not found");
    // Real pauses between the reads, as the program makes them.
    QvzTiming::SetScalePercent(100);
    {
        FakeSettingsWindowHost host;
        host.facade = facade.get();
        host.record(mac).modelName = QStringLiteral("JXQ4700-24G");
        CJXQ4700SettingDisplay window(host);
        peer->Sync();
        const int before = int(peer->Events().size());
        QElapsedTimer pass;
        pass.start();
        window.initialize(mac);
        CJXQ4700DataUpdateThread *reader = window.ReaderThread();
        QVERIFY(reader);
        QTRY_VERIFY_WITH_TIMEOUT(reader->isFinished(), 200000);
        const double seconds = double(pass.elapsed()) / 1000.0;
        peer->Sync();
        int requests = 0;
        for (int i = before; i < peer->Events().size(); ++i)
            requests += peer->Events().at(i).value(QStringLiteral("event")).toString() == QLatin1String("request");
        qInfo("JXQ4700-24G reading pass against the simulator: %d requests in %.2f s, %.0f requests/s", requests,
              seconds, requests / seconds);
        QVERIFY(requests > 24);
        window.close();
    }
    QvzTiming::SetScalePercent(20);
    {
        // The program ends its facade only at its end.
        const CQvzProgramEnd end;
        facade->End();
        QTRY_VERIFY_WITH_TIMEOUT(facade->IsEndComplete(), 5000);
    }
}

QTEST_MAIN(TestSwitchSettingsE2e)
#include "tst_switchsettings_e2e.moc"
