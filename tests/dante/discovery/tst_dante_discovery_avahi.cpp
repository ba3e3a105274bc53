// Browsing through the Avahi backend against a real avahi-daemon.
//
// The whole test process enters a network and mount namespace of its own before
// any thread exists. Inside it: a veth pair (Avahi ignores the loopback), a
// private D-Bus on a socket in a temporary folder, /run replaced by an empty
// tmpfs for the daemon's pid file, one avahi-daemon on the veth, and services
// published with avahi-publish. Nothing reaches the machine's own bus, daemon or
// interfaces. Without root, namespaces or the programs, the test skips.

#include "dante/platform_shared/aud_socket.h"
#include "dante/src/discovery/db_browse_private.h"
#include "dante/src/discovery/dt_dnssd.h"
#include "support/RootTests.h"

#include <QtTest>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <cstring>
#include <net/if.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/select.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Stays empty only when the whole isolation succeeded. It is written before the application object
// exists, when no test can be skipped yet, and initTestCase turns it into the skip message.
QString g_skipReason;

void EnterPrivateNamespace()
{
    if (geteuid() != 0) {
        g_skipReason = QStringLiteral("a private network namespace needs root");
        return;
    }
    // The new network namespace starts with only a loopback that is down, and the mount namespace
    // with a copy of the current mounts. Child processes started later inherit both.
    if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
        g_skipReason = QStringLiteral("unshare: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    // The copied mounts may still share propagation with the originals, so everything below / is
    // made private first. In the other order the tmpfs could also appear over the machine's own
    // /run. If the first call fails, the second is not tried, and errno belongs to whichever
    // failed.
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || mount("tmpfs", "/run", "tmpfs", 0, "mode=0755") != 0) {
        g_skipReason = QStringLiteral("private /run: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    // The fresh tmpfs hides every directory /run had, so the daemon's own one is made anew.
    mkdir("/run/avahi-daemon", 0755);
}

// Returns the first candidate this process may execute, or an empty string when none is. PATH is
// not consulted, so callers list full paths in order of preference.
QString FindProgram(const QStringList &candidates)
{
    for (const QString &candidate : candidates) {
        if (access(candidate.toLocal8Bit().constData(), X_OK) == 0)
            return candidate;
    }
    return QString();
}

// Blocks for up to 10 seconds. A program that cannot start, crashes, overruns the time or exits
// with a nonzero code gives false in each case, and its output is dropped.
bool Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// The interface name must match the veth end that initTestCase creates and whose index the test
// looks up. D-Bus stays enabled because the client library reaches the daemon that way, and IPv6
// is off because the address check expects a single IPv4 answer.
const char kDaemonConfig[] = "[server]\n"
                             "use-ipv4=yes\n"
                             "use-ipv6=no\n"
                             "allow-interfaces=mlveth0\n"
                             "enable-dbus=yes\n"
                             "ratelimit-interval-usec=1000000\n"
                             "ratelimit-burst=1000\n"
                             "[wide-area]\n"
                             "enable-wide-area=no\n"
                             "[publish]\n"
                             "publish-hinfo=no\n"
                             "publish-workstation=no\n"
                             "[reflector]\n"
                             "enable-reflector=no\n";

// The policy lets every user own any name and send to any destination. A system bus refuses name
// ownership unless a policy allows it, and avahi-daemon must claim its name here without any
// policy file installed.
QString BusConfig(const QString &socketPath)
{
    return QStringLiteral(
               "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig>\n"
               "  <type>system</type>\n"
               "  <listen>unix:path=%1</listen>\n"
               "  <auth>EXTERNAL</auth>\n"
               "  <policy context=\"default\">\n"
               "    <allow user=\"*\"/>\n"
               "    <allow own=\"*\"/>\n"
               "    <allow send_destination=\"*\"/>\n"
               "    <allow receive_sender=\"*\"/>\n"
               "  </policy>\n"
               "</busconfig>\n")
        .arg(socketPath);
}

struct Seen
{
    QStringList changes;
};

// Filled by RecordNode during Pass, and printed when the expected device never turns up, to show
// which changes did arrive.
Seen g_seen;

// Channel and other node kinds are ignored, and the device member is read only after the type
// check. Each entry is the device name followed by the change as a number.
void RecordNode(db_browse_t *, const db_node_t *node, db_node_change_t change)
{
    if (node->type == DB_NODE_TYPE_DEVICE)
        g_seen.changes << QStringLiteral("%1 %2").arg(db_browse_device_get_name(node->_.device)).arg(int(change));
}

QStringList g_addresses;

// Adds one entry per callback, even for an error or a non-IPv4 address, which is recorded as an
// empty string. A failed lookup thus ends the caller's wait at once and fails its comparison
// instead of running into the timeout.
void CollectAddress(dnssd_ref *, dnssd_flags_t, uint32_t, dnssd_error_t error, const char *, const sockaddr *address,
                    uint32_t, void *)
{
    char text[INET_ADDRSTRLEN] = "";
    if (error == DNSSD_NO_ERROR && address && address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(address)->sin_addr, text, sizeof text);
    g_addresses << QString::fromLatin1(text);
}

// One pass over the browse's sockets, waiting up to 100 ms as the program's
// browse thread does.
aud_error_t Pass(db_browse_t *browse)
{
    dante_sockets_t sockets;
    // The set is built afresh on every pass, because select overwrites it with the descriptors
    // that are ready.
    memset(&sockets, 0, sizeof sockets);
    const aud_error_t collected = db_browse_get_sockets(browse, &sockets);
    if (collected != AUD_SUCCESS)
        return collected;
    timeval wait = {0, 100000};
    // A timeout gives 0, not an error, so db_browse_process also runs on quiet passes, then with
    // no descriptor marked.
    if (select(sockets.n, &sockets.read_fds, nullptr, nullptr, &wait) < 0)
        return AUD_ERR_SYSTEM;
    return db_browse_process(browse, &sockets, nullptr);
}

} // namespace

// Qt Test runs the private slots in declaration order, and the two tests depend on it: the first
// creates the browse that the second reuses, and the second stops the daemon, so it has to stay
// last.
class TestDanteDiscoveryAvahi : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void publishedDeviceIsFound();
    void daemonGoingAwayEndsTheLoop();

private:
    bool StartDaemon(QString *why);
    QProcess *Publish(const QStringList &arguments);

    // Holds the bus socket and both configuration files. Declared before the process members, it
    // is destroyed after them, so the folder outlives the daemons using it.
    QTemporaryDir m_dir;
    QString m_ip;
    QString m_avahiDaemon;
    QString m_avahiPublish;
    QString m_busAddress;
    QProcess m_bus;
    QProcess m_daemon;
    // Kept in the order of the Publish calls. The withdrawal check takes the last entry as the
    // channel's publisher, so a further Publish after that one would break it.
    QList<QProcess *> m_publishers;
    db_browse_t *m_browse = nullptr;
};

void TestDanteDiscoveryAvahi::initTestCase()
{
    if (!g_skipReason.isEmpty())
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(g_skipReason));
    m_ip = FindProgram({"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"});
    m_avahiDaemon = FindProgram({"/usr/sbin/avahi-daemon", "/sbin/avahi-daemon"});
    m_avahiPublish = FindProgram({"/usr/bin/avahi-publish"});
    const QString busDaemon = FindProgram({"/usr/bin/dbus-daemon", "/bin/dbus-daemon"});
    if (m_ip.isEmpty() || m_avahiDaemon.isEmpty() || m_avahiPublish.isEmpty() || busDaemon.isEmpty())
        MESHLOOK_SKIP_NEEDS_ROOT("needs ip, avahi-daemon, avahi-publish and dbus-daemon (scripts/install-deps.sh installs them)");
    QVERIFY(m_dir.isValid());

    // Failing here still counts as a limit of the machine and skips. From the addresses onwards, a
    // failing step is a test failure.
    if (!Run(m_ip, {"link", "set", "lo", "up"})
        || !Run(m_ip, {"link", "add", "mlveth0", "type", "veth", "peer", "name", "mlveth1"}))
        MESHLOOK_SKIP_NEEDS_ROOT("cannot make a veth pair in the private namespace");
    QVERIFY(Run(m_ip, {"addr", "add", "10.231.0.1/24", "dev", "mlveth0"}));
    QVERIFY(Run(m_ip, {"addr", "add", "10.231.0.2/24", "dev", "mlveth1"}));
    // A veth end has carrier only while its peer is up too, so both ends are raised although the
    // daemon uses just mlveth0.
    QVERIFY(Run(m_ip, {"link", "set", "mlveth0", "up"}));
    QVERIFY(Run(m_ip, {"link", "set", "mlveth1", "up"}));

    const QString busSocket = m_dir.filePath("bus");
    QFile busConfig(m_dir.filePath("bus.conf"));
    QVERIFY(busConfig.open(QIODevice::WriteOnly));
    busConfig.write(BusConfig(busSocket).toUtf8());
    // Closing flushes the text to disk before dbus-daemon reads it.
    busConfig.close();
    m_busAddress = "unix:path=" + busSocket;
    // Every D-Bus client of this process and of its children talks to this bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", m_busAddress.toLocal8Bit());
    // Only stderr is forwarded; stdout stays readable here, since the printed address arrives on
    // it.
    m_bus.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With --nofork the bus remains the direct child, so terminating m_bus in cleanupTestCase
    // reaches the real process.
    m_bus.start(busDaemon, {"--config-file=" + busConfig.fileName(), "--nofork", "--nopidfile", "--print-address"});
    QVERIFY(m_bus.waitForStarted(5000));
    // The printed address is the sign that the bus is up. Without this wait avahi-daemon could try
    // to connect too early.
    QVERIFY2(m_bus.waitForReadyRead(5000), "dbus-daemon printed no address");

    QString why;
    QVERIFY2(StartDaemon(&why), qPrintable(why));
}

// Needs the bus running and its address in the environment. Every path that returns false sets the
// reason for the caller's message.
bool TestDanteDiscoveryAvahi::StartDaemon(QString *why)
{
    QFile config(m_dir.filePath("avahi-daemon.conf"));
    if (!config.open(QIODevice::WriteOnly)) {
        *why = "cannot write the daemon's configuration";
        return false;
    }
    config.write(kDaemonConfig);
    config.close();
    // Both output channels are merged so that the failure message below can quote all the daemon
    // said.
    m_daemon.setProcessChannelMode(QProcess::MergedChannels);
    m_daemon.start(m_avahiDaemon, {"-f", config.fileName(), "--no-drop-root", "--no-chroot", "--no-rlimits",
                                   "--no-proc-title"});
    if (!m_daemon.waitForStarted(5000)) {
        *why = "avahi-daemon does not start";
        return false;
    }
    // The daemon is ready once its client library gets an answer over the bus.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 10000) {
        uint32_t version = 0;
        // An answer alone is not enough: the process started here must also still be running.
        if (dnssd_get_daemon_version(&version) == DNSSD_NO_ERROR && m_daemon.state() == QProcess::Running)
            return true;
        if (m_daemon.state() != QProcess::Running)
            break;
        // Runs the event loop while waiting, which lets QProcess notice an exit and update the
        // state tested above; a plain sleep would not.
        QTest::qWait(100);
    }
    *why = "avahi-daemon did not come up: " + QString::fromLocal8Bit(m_daemon.readAll());
    return false;
}

// Returns without waiting for the start. The advert lasts as long as the process runs, so ending
// the process withdraws it. The test object owns the process as its parent.
QProcess *TestDanteDiscoveryAvahi::Publish(const QStringList &arguments)
{
    auto *process = new QProcess(this);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->start(m_avahiPublish, arguments);
    m_publishers << process;
    return process;
}

// Clients go before what they depend on: the browse, the publishers, avahi-daemon, and last the
// bus it is connected to.
void TestDanteDiscoveryAvahi::cleanupTestCase()
{
    db_browse_delete(m_browse);
    m_browse = nullptr;
    for (QProcess *process : m_publishers) {
        process->terminate();
        process->waitForFinished(3000);
    }
    for (QProcess *process : {&m_daemon, &m_bus}) {
        // The daemon has normally been stopped by the last test already.
        if (process->state() == QProcess::NotRunning)
            continue;
        process->terminate();
        if (!process->waitForFinished(3000))
            process->kill();
        process->waitForFinished(3000);
    }
}

void TestDanteDiscoveryAvahi::publishedDeviceIsFound()
{
    // Three adverts describe one device: two services under its own name and a channel whose name
    // carries the device after the @. The browse has to merge them into a single Studio-A with one
    // channel.
    Publish({"-s", "Studio-A", "_netaudio-arc._udp", "4440", "arcp_vers=2.7.1", "arcp_vers=2.8.0", "router_info=Brooklyn"});
    Publish({"-s", "Studio-A", "_netaudio-cmc._udp", "8800", "id=001dc1fffe123456", "process=2", "vba=10.231.0.255"});
    Publish({"-s", "01@Studio-A", "_netaudio-chan._udp", "4440", "id=1", "default", "rate=48000", "enc=24"});

    QCOMPARE(db_browse_new(nullptr, 0x0f, &m_browse), AUD_SUCCESS);
    db_browse_set_node_changed_callback(m_browse, RecordNode);
    db_browse_config_t config;
    db_browse_config_init_defaults(&config); // one network, learned from the first advert
    QCOMPARE(db_browse_start_config(m_browse, &config), AUD_SUCCESS);

    const db_browse_device_t *device = nullptr;
    QElapsedTimer timer;
    timer.start();
    // Adverts may arrive in any order, so the device is looked up again on each pass until both
    // service types and the channel are there. After a timeout with a partial device, the
    // comparisons below show what is missing.
    while (timer.elapsed() < 20000) {
        QCOMPARE(Pass(m_browse), AUD_SUCCESS);
        device = db_browse_network_device_with_name(db_browse_get_network(m_browse), "Studio-A");
        if (device && db_browse_device_get_browse_types(device) == (DB_TYPE_MEDIA_DEVICE | DB_TYPE_CONMON_DEVICE)
            && db_browse_device_get_num_channels(device) == 1)
            break;
    }
    QVERIFY2(device, qPrintable(g_seen.changes.join(", ")));
    QCOMPARE(int(db_browse_device_get_browse_types(device)), int(DB_TYPE_MEDIA_DEVICE | DB_TYPE_CONMON_DEVICE));
    QCOMPARE(db_browse_interface_index_at_index(m_browse, 0), if_nametoindex("mlveth0"));
    char instance[DANTE_INSTANCE_ID_STR_LENGTH];
    QCOMPARE(QByteArray(dante_instance_id_to_string(db_browse_device_get_instance_id(device), instance)),
             QByteArray("001dc1fffe123456:2"));
    // The address is four raw bytes in network order without a terminator, hence the explicit
    // length: 0a e7 00 ff is 10.231.0.255.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(db_browse_device_get_vendor_broadcast_address(device)), 4),
             QByteArray::fromHex("0ae700ff"));
    // The TXT record comes through in its published order: the later pair wins.
    QCOMPARE(int(db_browse_device_get_arcp_version(device)->minor), 8);
    QCOMPARE(QByteArray(db_browse_device_get_router_info(device)), QByteArray("Brooklyn"));
    QVERIFY(QByteArray(db_browse_device_get_default_name(device)).size() > 0);
    const db_browse_channel_t *channel = db_browse_device_channel_at_index(device, 0);
    QCOMPARE(QByteArray(db_browse_channel_get_canonical_name(channel)), QByteArray("01"));
    QCOMPARE(int(db_browse_channel_get_sample_rate(channel)), 48000);

    // The host the adverts point to has the veth's address.
    const QByteArray host = QByteArray(db_browse_device_get_default_name(device)) + ".local.";
    dnssd_ref *query = nullptr;
    QCOMPARE(dnssd_get_addr_info(&query, 0, 0, DNSSD_PROTOCOL_IPV4, host.constData(), CollectAddress, nullptr),
             DNSSD_NO_ERROR);
    timer.restart();
    const aud_utime_t tick = {0, 200000};
    // CollectAddress fills the list while a result is processed, so the loop ends with the first
    // answer of any kind.
    while (timer.elapsed() < 10000 && g_addresses.isEmpty()) {
        if (aud_socket_wait_for_read(dnssd_ref_socket(query), &tick) == AUD_SUCCESS)
            dt_dns_sd_process_result(dnssd_ref_socket(query), query);
    }
    dnssd_ref_release(query);
    QCOMPARE(g_addresses, QStringList({"10.231.0.1"}));
    // A reconfirm reaches the daemon.
    const uint8_t rdata[] = "\x08Studio-A\x0d_netaudio-arc\x04_udp\x05local";
    // The record data is a name in DNS wire form, each label preceded by its length: 8 for
    // Studio-A, 13 for _netaudio-arc, 4 and 5 for the rest. The literal's own terminating zero
    // serves as the root label, so sizeof, 35 bytes, must include it.
    QCOMPARE(dnssd_reconfirm_record(0, if_nametoindex("mlveth0"), "_netaudio-arc._udp.local.", DNSSD_RR_TYPE_PTR,
                                    DNSSD_RR_CLASS_IN, sizeof rdata, rdata),
             DNSSD_NO_ERROR);

    // Withdrawn when the publisher ends.
    QProcess *channelPublisher = m_publishers.last();
    channelPublisher->terminate();
    QVERIFY(channelPublisher->waitForFinished(5000));
    timer.restart();
    // The two device adverts are still published, so the device pointer from above stays in use
    // while its channel count falls from 1 to 0.
    while (timer.elapsed() < 20000 && db_browse_device_get_num_channels(device) != 0)
        QCOMPARE(Pass(m_browse), AUD_SUCCESS);
    QCOMPARE(db_browse_device_get_num_channels(device), 0u);
}

void TestDanteDiscoveryAvahi::daemonGoingAwayEndsTheLoop()
{
    // Fails when this test is run on its own, since the browse comes from publishedDeviceIsFound.
    QVERIFY(m_browse);
    m_daemon.terminate();
    QVERIFY(m_daemon.waitForFinished(5000));
    aud_error_t result = AUD_SUCCESS;
    QElapsedTimer timer;
    timer.start();
    // Passes may still succeed until the lost daemon is noticed. If that never happens, the result
    // is still AUD_SUCCESS after 10 seconds and the comparison fails.
    while (timer.elapsed() < 10000 && result == AUD_SUCCESS)
        result = Pass(m_browse);
    QCOMPARE(result, AUD_ERR_DNSSDFAIL);
}

// Written out instead of using a QTEST macro, because the namespace change has to come before the
// application object is constructed.
int main(int argc, char **argv)
{
    // Before any thread exists, so the whole process moves.
    EnterPrivateNamespace();
    QCoreApplication app(argc, argv);
    TestDanteDiscoveryAvahi test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_dante_discovery_avahi.moc"
