// End to end with Dante on (MESHLOOK_DANTE=1): the Meshlook executable, offscreen,
// against a simulated switch whose port 5 has learned a Dante device's MAC, an
// avahi-daemon on a private D-Bus that advertises the device, and our own ConMon
// server on 127.0.0.1:8900 that speaks for it. The tree lists the device by its Dante
// name with the PTP leader mark, and selecting it shows the Dante panel with its name
// and locked clock. Screenshots of the window and of the panel are written under the
// build folder.
//
// The whole test process enters a network and mount namespace of its own before any
// thread exists: the executable inherits it, /run is an empty tmpfs for the daemons,
// and nothing reaches the machine's own bus, daemon or interfaces. Without root,
// namespaces or the programs, the test skips with the reason.

#include "MeshlookProcess.h"

#include "dante/layer/DanteLayerTestSupport.h"
#include "dante/peers/ConmonTestServer.h"
#include "protocol/netns/VrmpTestNetwork.h"
#include "support/RootTests.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace AppTest;

namespace {

QString g_skipReason;

void EnterPrivateNamespace()
{
    if (geteuid() != 0) {
        g_skipReason = QStringLiteral("a private network namespace needs root");
        return;
    }
    if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
        g_skipReason = QStringLiteral("unshare: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || mount("tmpfs", "/run", "tmpfs", 0, "mode=0755") != 0) {
        g_skipReason = QStringLiteral("private /run: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    mkdir("/run/avahi-daemon", 0755);
}

QString FindProgram(const QStringList &candidates)
{
    for (const QString &candidate : candidates) {
        if (access(candidate.toLocal8Bit().constData(), X_OK) == 0)
            return candidate;
    }
    return QString();
}

QString DaemonConfig(const QString &interface)
{
    return QStringLiteral("[server]\nuse-ipv4=yes\nuse-ipv6=no\nallow-interfaces=%1\nenable-dbus=yes\n"
                          "ratelimit-interval-usec=1000000\nratelimit-burst=1000\n"
                          "[wide-area]\nenable-wide-area=no\n"
                          "[publish]\npublish-hinfo=no\npublish-workstation=no\n"
                          "[reflector]\nenable-reflector=no\n")
        .arg(interface);
}

QString BusConfig(const QString &socketPath)
{
    return QStringLiteral(
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n  <type>system</type>\n  <listen>unix:path=%1</listen>\n  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n    <allow user=\"*\"/>\n    <allow own=\"*\"/>\n"
               "    <allow send_destination=\"*\"/>\n    <allow receive_sender=\"*\"/>\n  </policy>\n"
               "</busconfig>\n")
        .arg(socketPath);
}

bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

const char kDeviceName[] = "Stage-1";
const quint8 kDeviceId[8] = {0x00, 0x1d, 0xc1, 0xff, 0xfe, 0x00, 0x00, 0x51};
// The device's one interface, as its interface status and the switch's table tell it.
const QByteArray kDeviceMac = QByteArray::fromHex("001dc1000051");

} // namespace

class TestAppDanteE2e : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void danteDeviceInTheTreeAndThePanel();

private:
    // Starts avahi-publish until the daemon takes it; false after the time-out.
    bool Publish(const QStringList &arguments, QString *why);
    void Stop(QProcess *process);

    QTemporaryDir m_dir;
    QString m_ip;
    QString m_avahiDaemon;
    QString m_avahiPublish;
    QString m_busDaemon;
    QProcess m_bus;
    QProcess m_daemon;
    QList<QProcess *> m_publishers;
};

void TestAppDanteE2e::initTestCase()
{
    if (!g_skipReason.isEmpty())
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(g_skipReason));
    QVERIFY2(QFileInfo(MeshlookProgram()).isExecutable(), qPrintable(MeshlookProgram()));
    m_ip = FindProgram({"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"});
    m_avahiDaemon = FindProgram({"/usr/sbin/avahi-daemon", "/sbin/avahi-daemon"});
    m_avahiPublish = FindProgram({"/usr/bin/avahi-publish"});
    m_busDaemon = FindProgram({"/usr/bin/dbus-daemon", "/bin/dbus-daemon"});
    if (m_ip.isEmpty() || m_avahiDaemon.isEmpty() || m_avahiPublish.isEmpty() || m_busDaemon.isEmpty())
        MESHLOOK_SKIP_NEEDS_ROOT("needs ip, avahi-daemon, avahi-publish and dbus-daemon (scripts/install-deps.sh installs them)");
    QVERIFY(m_dir.isValid());
    QVERIFY(RunIp({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("lo"), QStringLiteral("up")}));
}

void TestAppDanteE2e::Stop(QProcess *process)
{
    if (process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(3000))
        process->kill();
    process->waitForFinished(3000);
}

void TestAppDanteE2e::cleanupTestCase()
{
    for (QProcess *process : qAsConst(m_publishers)) {
        Stop(process);
        delete process;
    }
    m_publishers.clear();
    Stop(&m_daemon);
    Stop(&m_bus);
}

bool TestAppDanteE2e::Publish(const QStringList &arguments, QString *why)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 30000) {
        auto *process = new QProcess;
        process->setProcessChannelMode(QProcess::MergedChannels);
        process->start(m_avahiPublish, arguments);
        // It says so once the daemon has taken the service; it ends at once while
        // the daemon is not there yet.
        QByteArray said;
        const bool established = QTest::qWaitFor(
            [&] {
                said += process->readAll();
                return said.contains("Established") || process->state() == QProcess::NotRunning;
            },
            10000);
        if (established && said.contains("Established")) {
            m_publishers.append(process);
            return true;
        }
        *why = QString::fromLocal8Bit(said + process->readAll());
        Stop(process);
        delete process;
        QTest::qWait(200);
    }
    return false;
}

void TestAppDanteE2e::danteDeviceInTheTreeAndThePanel()
{
    VrmpTestNetwork net;
    QString whyNot;
    if (!net.SetUp(&whyNot))
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));
    const QString near = net.NearInterface();
    QString error;
    // Avahi answers only on an interface with an address.
    QVERIFY2(RunIp({QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("10.233.0.1/24"),
                    QStringLiteral("dev"), near},
                   &error),
             qPrintable(error));
    QVERIFY(RunIp({QStringLiteral("link"), QStringLiteral("set"), near, QStringLiteral("up")}));

    // The private bus, then the daemon on it; every D-Bus client of this process and
    // of its children (the executable among them) talks to this bus.
    const QString busSocket = m_dir.filePath(QStringLiteral("bus"));
    QVERIFY(WriteFile(m_dir.filePath(QStringLiteral("bus.conf")), BusConfig(busSocket).toUtf8()));
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", QByteArray("unix:path=") + busSocket.toLocal8Bit());
    m_bus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_bus.start(m_busDaemon, {QStringLiteral("--config-file=") + m_dir.filePath(QStringLiteral("bus.conf")),
                              QStringLiteral("--nofork"), QStringLiteral("--nopidfile"), QStringLiteral("--print-address")});
    if (!m_bus.waitForStarted(5000) || !m_bus.waitForReadyRead(10000))
        MESHLOOK_SKIP_NEEDS_ROOT("dbus-daemon does not start here");
    QVERIFY(WriteFile(m_dir.filePath(QStringLiteral("avahi-daemon.conf")), DaemonConfig(near).toUtf8()));
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    m_daemon.start(m_avahiDaemon, {QStringLiteral("-f"), m_dir.filePath(QStringLiteral("avahi-daemon.conf")),
                                   QStringLiteral("--no-drop-root"), QStringLiteral("--no-chroot"),
                                   QStringLiteral("--no-rlimits"), QStringLiteral("--no-proc-title")});
    if (!m_daemon.waitForStarted(5000))
        MESHLOOK_SKIP_NEEDS_ROOT("avahi-daemon does not start here");
    QString why;
    if (!Publish({QStringLiteral("-s"), kDeviceName, QStringLiteral("_netaudio-arc._udp"), QStringLiteral("4440"),
                  QStringLiteral("arcp_vers=2.7.16"), QStringLiteral("router_vers=4.1.2")},
                 &why))
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(QStringLiteral("avahi-daemon did not come up: ") + why + QString::fromLocal8Bit(m_daemon.readAll())));
    QVERIFY2(Publish({QStringLiteral("-s"), kDeviceName, QStringLiteral("_netaudio-cmc._udp"), QStringLiteral("8800"),
                      QStringLiteral("id=001dc1fffe000051"), QStringLiteral("process=1")},
                     &why),
             qPrintable(why));

    // Our ConMon server speaks for the device.
    ConmonTestServer conmon;
    QVERIFY(conmon.start());
    ConmonTestServer::Device device;
    device.name = kDeviceName;
    memcpy(device.instanceId.device_id.data, kDeviceId, sizeof kDeviceId);
    device.instanceId.process_id = 1;
    device.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_INTERFACE_STATUS] = ToVector(InterfaceBody(0, {{0x51, 1000, true}}));
    device.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_VERSIONS_STATUS] = ToVector(VersionsBody(0x2218));
    device.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_SRATE_STATUS] = ToVector(SrateBody(48000));
    device.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_ENC_STATUS] = ToVector(EncBody(24));
    device.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_SRATE_PULLUP_STATUS] = ToVector(PullupBody(0));
    device.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_CLOCKING_STATUS] = ToVector(ClockingBody(3, 3, 0, {6, 9}));
    device.statusBodies[CONMON_AUDINATE_MESSAGE_TYPE_MANF_VERSIONS_STATUS] = ToVector(ManfBody("Korvane", "Box 8"));
    conmon.addDevice(device);

    // One switch; the computer on port 1, the Dante device learned on port 5.
    const QByteArray a = VrmpTestNetwork::UniqueMac(0x57, 1);
    const QJsonObject sw{{"mac", VrmpTestNetwork::MacText(a)},
                         {"model", "JXQ4710-8G"},
                         {"ports", 8},
                         {"systemName", "A"},
                         {"portMacs", QJsonObject{{"1", "manager"}}},
                         {"perIndex", QJsonObject{{"status-port-speed", QJsonObject{{"1", 5}, {"5", 5}}}}},
                         {"learnedMacs", QJsonObject{{"5", QJsonArray{VrmpTestNetwork::MacText(kDeviceMac)}}}}};
    SimSwitchProcess *peer = net.StartPeer(
        {QStringLiteral("--switch"), QString::fromUtf8(QJsonDocument(sw).toJson(QJsonDocument::Compact))}, 0, &error);
    QVERIFY2(peer, qPrintable(error));

    QTemporaryDir home;
    QVERIFY(home.isValid());
    CMeshlookProcess app(home.path(), home.filePath(QStringLiteral("run")));
    QVERIFY(app.Start(QString(), {QStringLiteral("MESHLOOK_DANTE=1")}));
    QVERIFY2(!app.WaitFor(CMeshlookProcess::Event(QStringLiteral("shown")), 60000).isEmpty(), app.StandardError());
    const auto ask = [&](const QByteArray &command, const QString &event) {
        const int from = app.Events().size();
        app.Send(command);
        return app.WaitFor(CMeshlookProcess::Event(event), 30000, from);
    };

    // The device under the switch, by its Dante name, with the leader mark its clock
    // status gives. A loaded machine answers late, never differently.
    const QString deviceHex = QString::fromLatin1(kDeviceMac.toHex());
    QJsonObject item;
    const bool listed = QTest::qWaitFor(
        [&] {
            for (const QJsonValue &value : ask("tree", QStringLiteral("tree")).value(QStringLiteral("items")).toArray()) {
                if (value.toObject().value(QStringLiteral("mac")).toString() == deviceHex) {
                    item = value.toObject();
                    return item.value(QStringLiteral("label")).toString().contains(QLatin1String(kDeviceName))
                        && item.value(QStringLiteral("leader")).toBool();
                }
            }
            return false;
        },
        120000);
    QVERIFY2(listed, QJsonDocument(item).toJson(QJsonDocument::Compact) + '\n' + app.StandardError().right(3000));
    QCOMPARE(item.value(QStringLiteral("depth")).toInt(), 1);

    // Selected as a click selects it: the Dante panel in place of the front panel.
    QVERIFY(ask("select " + kDeviceMac.toHex(), QStringLiteral("select")).value(QStringLiteral("found")).toBool());
    QJsonObject dante;
    const bool shown = QTest::qWaitFor(
        [&] {
            dante = ask("panel", QStringLiteral("panel")).value(QStringLiteral("dante")).toObject();
            return dante.value(QStringLiteral("shown")).toBool()
                && dante.value(QStringLiteral("name")).toString() == QLatin1String(kDeviceName)
                && dante.value(QStringLiteral("lock")).toString() == QLatin1String("locked");
        },
        60000);
    QVERIFY2(shown, QJsonDocument(dante).toJson(QJsonDocument::Compact) + '\n' + app.StandardError().right(3000));
    // The selected device's details follow: its sample rate and encoding.
    const bool detailed = QTest::qWaitFor(
        [&] {
            dante = ask("panel", QStringLiteral("panel")).value(QStringLiteral("dante")).toObject();
            const QString data = dante.value(QStringLiteral("data")).toString();
            return data.contains(QLatin1String("48")) && data.contains(QLatin1String("24"));
        },
        60000);
    QVERIFY2(detailed, QJsonDocument(dante).toJson(QJsonDocument::Compact) + '\n' + app.StandardError().right(3000));

    // The window and the Dante panel as drawn, for a person to look at.
    const QString folder = QStringLiteral(QT_TESTCASE_BUILDDIR) + QStringLiteral("/artefacts");
    QVERIFY(QDir().mkpath(folder));
    const QString window = folder + QStringLiteral("/dante_e2e.png");
    const QString panel = folder + QStringLiteral("/dante_e2e_panel.png");
    QFile::remove(window);
    QFile::remove(panel);
    QVERIFY(ask(QByteArray("screenshot ") + window.toUtf8(), QStringLiteral("screenshot")).value(QStringLiteral("saved")).toBool());
    QVERIFY(ask(QByteArray("grab widgetDANTEImage ") + panel.toUtf8(), QStringLiteral("grab")).value(QStringLiteral("saved")).toBool());
    qInfo().noquote() << "screenshots:" << window << panel;

    app.Send("close");
    QVERIFY(app.WaitForExit(60000));
    QCOMPARE(app.ExitCode(), 0);
}

int main(int argc, char **argv)
{
    // Before any thread exists, so the whole process and its children move.
    EnterPrivateNamespace();
    QCoreApplication app(argc, argv);
    TestAppDanteE2e test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_app_dante_e2e.moc"
