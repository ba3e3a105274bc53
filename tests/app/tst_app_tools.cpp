// What the main window answers its tool windows, on the real registry and network
// model of tests/support: the ping tool gets the selected interface's address and,
// when it closes, the device selected in the tree is refreshed; the whole map's VLAN
// collection reads every port of each device.

#include "app/QVZmonitor.h"
#include "WindowUnderTest.h"

#include "network/NetworkFixture.h"
#include "tools/CWholeMap.h"
#include "tools/PingSendDialog.h"
#include "views/QvzUserDialogs.h"

#include "common/QvzFolders.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <memory>

using namespace NetworkTest;

namespace {

// Records every box; a dialog run is answered by `onExec` (rejected without it).
class CToolDialogs : public CQvzScriptedUserDialogs
{
public:
    CToolDialogs() : CQvzScriptedUserDialogs([](const QJsonObject &) {}) {}
    int Exec(QDialog *dialog) override { return onExec ? onExec(dialog) : QDialog::Rejected; }
    std::function<int(QDialog *)> onExec;
};

} // namespace

class TestAppTools : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void pingToolAnswers();
    void vlanCollectionReadsEveryPort();

private:
    std::unique_ptr<Fixture> m_f;
    CToolDialogs m_dialogs;
    std::unique_ptr<QVZmonitor> m_window;
};

void TestAppTools::initTestCase()
{
    WindowTest::UseOwnHome();
    // PC first: 02:00:00:00:00:01, the window's interface.
    for (const char *name : {"PC", "S1", "S2"})
        M(QString::fromLatin1(name));
    QCOMPARE(M("PC"), QByteArray::fromHex("020000000001"));
}

void TestAppTools::init()
{
    m_f.reset(new Fixture);
    m_f->host.SetOwnInterface(M("PC"));
    m_f->Switch(M("S1"));
    m_f->Switch(M("S2"));
    // Neither switch reads its VLAN IDs: a reading marks every port it is asked for
    // at once, in the registry.
    FakeNetworkController::Device quiet;
    quiet.vlanIdGet = false;
    m_f->facade.SetDevice(M("S1"), quiet);
    m_f->facade.SetDevice(M("S2"), quiet);
    CNetworkManager::StNeighbourSource source;
    const QString pcMac = QVZCMN_AddColonMacAddr(QVZCMN_ConvertMacAddr(M("PC")));
    source.interfaceListing = [pcMac](QStringList *lines) {
        *lines = QStringList{"ethPC: flags=<UP> mtu 1500", "\tether " + pcMac, "\tinet 192.168.7.23 netmask 0xffffff00",
                             ""};
        return true;
    };
    source.arpListing = [](QStringList *lines) {
        *lines = QStringList{""};
        return true;
    };
    m_f->network->SetNeighbourSource(source);

    StQvzMonitorOptions options =
        WindowTest::Options(&m_dialogs, M("PC"), QStringLiteral("capPC"), QStringLiteral("ethPC"));
    options.registry = m_f->registry.get();
    options.network = m_f->network.get();
    options.snapshot = m_f->snapshot.get();
    m_window.reset(new QVZmonitor(options));
}

void TestAppTools::cleanup()
{
    SetQvzUserDialogs(nullptr);
    m_dialogs.onExec = nullptr;
    m_window.reset();
    m_f.reset();
    QDir(QVZCMN_GetSpecialFolder(SPECIAL_FOLDER_DATA)).removeRecursively();
}

// The tool opens on the interface's IPv4 address (without one it would only say
// so); closing it refreshes the device selected in the tree, its VLANs among it.
void TestAppTools::pingToolAnswers()
{
    m_f->host.Select(M("S1"));
    // The interface's address is read on a worker once the window is up.
    QTRY_VERIFY(!m_window->InterfaceReadsPending());
    EPingStatus status = EPingStatus::NoIPv4;
    int vlanAsksWhileOpen = -1;
    m_dialogs.onExec = [&](QDialog *dialog) {
        auto *ping = qobject_cast<PingSendDialog *>(dialog);
        if (!ping)
            return int(QDialog::Rejected);
        status = ping->Status();
        vlanAsksWhileOpen = m_f->facade.macsOf(QStringLiteral("IsEnableVlanIdGetCmd")).count(M("S1"));
        dialog->reject();
        return int(QDialog::Rejected);
    };
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "on_pushButtonPing_clicked"));
    QCOMPARE(status, EPingStatus::Idle);
    QCOMPARE(vlanAsksWhileOpen, 0);
    QCOMPARE(m_f->facade.macsOf(QStringLiteral("IsEnableVlanIdGetCmd")).count(M("S1")), 1);
}

// The collection before the map asks for every port of a device: the registry then
// holds a VLAN record for each.
void TestAppTools::vlanCollectionReadsEveryPort()
{
    StSearchReply reply = Reply(M("S1"), {{1, M("PC")}, {2, M("S2")}}, 8);
    m_f->network->UpdateNetworkInfo(&reply);
    const auto reported = [this] {
        const QList<CCompareMatchInfo> rows = m_f->Tree();
        return std::any_of(rows.cbegin(), rows.cend(),
                           [](const CCompareMatchInfo &row) { return row.GetMacAddr() == M("S2"); });
    };
    QTRY_VERIFY(reported());
    const auto hasRecord = [this](unsigned port) {
        CModelVlanInfo vlans;
        m_f->registry->GetModelVlanInfo(M("S2"), port, vlans);
        return !vlans.GetVlanPortInfoList().isEmpty();
    };
    QVERIFY(!hasRecord(1) && !hasRecord(8));

    CToolDialogs boxes;
    boxes.onExec = [](QDialog *dialog) { return dialog->exec(); };
    SetQvzUserDialogs(&boxes);
    m_window->Form().pushButtonWholemap->click();
    SetQvzUserDialogs(nullptr);
    for (unsigned port = 1; port <= 8; ++port)
        QVERIFY2(hasRecord(port), qPrintable(QString::number(port)));
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<CWholeMap *>(widget))
            widget->close();
    }
}

QTEST_MAIN(TestAppTools)
#include "tst_app_tools.moc"
