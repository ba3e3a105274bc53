// Browsing against the scripted DNS-SD daemon: devices advertised with their
// routing and ConMon services appear in the tree with their instance id and go
// on withdrawal; resolves run under their budget and time out with one
// reconfirm; networks learn their interfaces; every advert type's TXT record is
// read as its handler says. Also the DNS-SD helpers around a reference.

#include "dante/platform_shared/aud_time.h"
#include "dante/src/discovery/db_browse_private.h"
#include "dante/src/discovery/dnssd/dnssd_scripted.h"
#include "dante/src/discovery/dt_dnssd.h"

#include "dante/WallClockStep.h"

#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <cstring>
#include <sys/select.h>

// Tests drive the Dante browser by hand: each one scripts adverts, resolve answers or faults into
// a fresh daemon, then runs processing passes that deliver them. Browser callbacks append text to
// file-level lists, and the tests compare those lists and the resulting device tree with expected
// values. Nothing arrives between passes, so the order of scripting, pumping and clearing the
// lists is part of each test. Later tests bypass the browser and call the DNS-SD helpers, the
// post-processing queue and the SAP parser directly. QtTest's init and cleanup give every test its
// own daemon, which has to outlive the browse that uses it.
Q_DECLARE_METATYPE(aud_error_t)

using dnssd::ScriptedDaemon;

namespace {

// Service types are written without a domain; the full names the daemon reports add "local." to
// them, as in "_netaudio-arc._udp.local.".
const char kArc[] = "_netaudio-arc._udp.";
const char kChan[] = "_netaudio-chan._udp.";
const char kCmc[] = "_netaudio-cmc._udp.";
const char kSafe[] = "_dante-safe._udp.";
const char kUpgr[] = "_dante-upgr._udp.";
const char kVia[] = "_netaudio-via._tcp.";

// File-level because the node callback gets no user pointer to carry a test's own state. init()
// empties it, and tests clear it again midway to look at one phase alone.
QStringList g_changes;
int g_networkChanged = 0;

// Turns each callback into one string such as "device Studio-A added", so a whole sequence of
// changes can be compared as a list, order included. The names are read during the callback, while
// a node being removed can still be asked for its name.
void RecordNode(db_browse_t *, const db_node_t *node, db_node_change_t change)
{
    // Indexed directly by the change value, so the order here must match db_node_change_t counting
    // from zero. A new enumerator without an entry here would read past the array.
    static const char *changes[] = {"added", "modified", "removed"};
    QString name;
    if (node->type == DB_NODE_TYPE_DEVICE)
        name = QStringLiteral("device ") + db_browse_device_get_name(node->_.device);
    else if (node->type == DB_NODE_TYPE_CHANNEL)
        name = QStringLiteral("channel ") + db_browse_channel_get_canonical_name(node->_.channel);
    else if (node->type == DB_NODE_TYPE_LABEL)
        name = QStringLiteral("label ") + db_browse_label_get_name(node->_.label);
    else
        name = QStringLiteral("aes67");
    g_changes << name + " " + changes[change];
}

// Counts calls without recording content, since tests ask just whether the network callback ran at
// all.
void RecordNetwork(db_browse_t *)
{
    ++g_networkChanged;
}

QByteArray Hex(const uint8_t *bytes, int size)
{
    return QByteArray(reinterpret_cast<const char *>(bytes), size).toHex();
}

// A null version prints as "-", which keeps an absent version apart from one that is stored as
// 0.0.0.
QString Version(const dante_version_t *v)
{
    return v ? QStringLiteral("%1.%2.%3").arg(v->major).arg(v->minor).arg(v->build) : QStringLiteral("-");
}

QString Id64(const dante_id64_t *id)
{
    if (!id)
        return QStringLiteral("-");
    // The text is built in this local buffer and copied into the QString before the function
    // returns, so no pointer into the buffer escapes.
    char text[DANTE_ID64_DNSSD_BUF_LENGTH];
    return QString::fromLatin1(dante_id64_to_dnssd_text(id, text));
}

// One line per node: what each advert type stores.
QStringList Describe(const db_browse_network_t *tree)
{
    QStringList lines;
    for (unsigned int i = 0; i < db_browse_network_get_num_devices(tree); ++i) {
        const db_browse_device_t *d = db_browse_network_device_at_index(tree, i);
        // The type mask decides which sections are printed. Without it, fields of a service the
        // device does not advertise would show up in every expected line.
        const uint32_t types = db_browse_device_get_browse_types(d);
        QString line = QStringLiteral("%1 types=%2 host=%3").arg(db_browse_device_get_name(d)).arg(types)
                           .arg(db_browse_device_get_default_name(d));
        // The strings go into one arg() call because that form replaces all markers in a single
        // pass. Chained calls would expand a "%2" that happened to occur in the router info from a
        // TXT record.
        if (types & DB_TYPE_MEDIA_DEVICE)
            line += QStringLiteral(" arcp=%1 min=%2 router=%3 info='%4' mf=%5 model=%6")
                        .arg(Version(db_browse_device_get_arcp_version(d)), Version(db_browse_device_get_arcp_min_version(d)),
                             Version(db_browse_device_get_router_version(d)), db_browse_device_get_router_info(d),
                             Id64(&d->media.manufacturer_id), Id64(&d->media.model_id));
        // ConMon and Via adverts are both read through the device's one instance id, so it is
        // printed once for either type. Safe mode and upgrade mode keep separate ids, printed in
        // their own sections below.
        if (types & (DB_TYPE_CONMON_DEVICE | DB_TYPE_VIA_DEVICE)) {
            char instance[DANTE_INSTANCE_ID_STR_LENGTH];
            line += QStringLiteral(" instance=") + dante_instance_id_to_string(db_browse_device_get_instance_id(d), instance);
        }
        // The sizes are fixed by the fields: eight bytes of vendor id and four of IPv4 broadcast
        // address. The manufacturer and model here are the ConMon copies, apart from those under
        // media above.
        if (types & DB_TYPE_CONMON_DEVICE)
            line += QStringLiteral(" vid=%1 vba=%2 mf=%3 model=%4")
                        .arg(QString::fromLatin1(Hex(d->conmon.vendor_id.data, 8)),
                             QString::fromLatin1(Hex(db_browse_device_get_vendor_broadcast_address(d), 4)),
                             Id64(&d->conmon.manufacturer_id), Id64(&d->conmon.model_id));
        // Shows the id stored with the safe mode record, which may be zero although the advert was
        // accepted.
        if (types & DB_TYPE_SAFE_MODE) {
            char instance[DANTE_INSTANCE_ID_STR_LENGTH];
            line += QStringLiteral(" safe=%1 id=%2").arg(db_browse_device_get_safe_mode_version(d))
                        .arg(dante_instance_id_to_string(&d->safe_mode.instance_id, instance));
        }
        if (types & DB_TYPE_UPGRADE_MODE) {
            char instance[DANTE_INSTANCE_ID_STR_LENGTH];
            line += QStringLiteral(" upgr=%1 id=%2").arg(db_browse_device_get_upgrade_mode_version(d))
                        .arg(dante_instance_id_to_string(&d->upgrade_mode.instance_id, instance));
        }
        if (types & DB_TYPE_VIA_DEVICE)
            line += QStringLiteral(" port=%1 vers=%2/%3").arg(db_browse_device_get_via_port(d))
                        .arg(Version(db_browse_device_get_via_min_version(d)), Version(db_browse_device_get_via_curr_version(d)));
        lines << line;
        // Channels are indented by two spaces and labels by four beneath their device line, so the
        // expected lists also show which node owns which.
        for (unsigned int c = 0; c < db_browse_device_get_num_channels(d); ++c) {
            const db_browse_channel_t *ch = db_browse_device_channel_at_index(d, c);
            const dante_formats_t *f = db_browse_channel_get_formats(ch);
            QString channel = QStringLiteral("  channel %1 '%2' types=%3 rate=%4 native=%5 map=%6 other=")
                                  .arg(db_browse_channel_get_id(ch)).arg(db_browse_channel_get_canonical_name(ch))
                                  .arg(db_browse_channel_get_browse_types(ch)).arg(f->samplerate)
                                  .arg(f->native_encoding).arg(f->pcm_map);
            // Each non-PCM encoding is followed by a comma, the last one too. A channel with PCM
            // alone therefore ends in a bare "other=".
            for (unsigned int e = 0; e < f->num_non_pcm_encodings; ++e)
                channel += QString::number(f->non_pcm_encodings[e]) + ",";
            lines << channel;
            for (unsigned int l = 0; l < db_browse_channel_get_num_labels(ch); ++l)
                lines << QStringLiteral("    label '%1'").arg(db_browse_label_get_name(db_browse_channel_label_at_index(ch, l)));
        }
    }
    return lines;
}

// Convenience for QString lists; the daemon's own helper turns the entries into the TXT record
// bytes. records() builds its bytes by hand instead.
std::vector<uint8_t> Txt(const QStringList &entries)
{
    std::vector<std::string> texts;
    for (const QString &entry : entries)
        texts.push_back(entry.toStdString());
    return ScriptedDaemon::Txt(texts);
}

// Waits on the browse's sockets without blocking and runs passes; the first
// failing pass ends it and its result is returned.
aud_error_t Pump(db_browse_t *browse, int passes = 4)
{
    // One pass is not enough for an advert to reach the tree: the pass that hears it starts the
    // resolve, and the answer is handled in a later one. Tests that want to look at a waiting
    // resolve therefore ask for one or two passes, the others take the default four.
    for (int i = 0; i < passes; ++i) {
        dante_sockets_t sockets;
        // The set is collected anew for every pass because resolves open and close references
        // between passes; an old set could name sockets that are gone.
        memset(&sockets, 0, sizeof sockets);
        const aud_error_t collected = db_browse_get_sockets(browse, &sockets);
        if (collected != AUD_SUCCESS)
            return collected;
        timeval none = {0, 0};
        // select() overwrites the set it is given with the ready descriptors, so it works on a
        // copy and the collected set stays as it was.
        dante_sockets_t ready = sockets;
        // A result of zero is not an error. The pass below must run with no socket ready too,
        // because that is how resolve timeouts are noticed.
        if (select(sockets.n, &ready.read_fds, nullptr, nullptr, &none) < 0)
            return AUD_ERR_SYSTEM;
        const aud_error_t result = db_browse_process(browse, &ready, nullptr);
        if (result != AUD_SUCCESS)
            return result;
    }
    return AUD_SUCCESS;
}

// Owns a configured browse that is not yet started, so a test can change the config, the socket
// limit or the mode before calling Start(). Several of those settings are refused once the browse
// runs.
struct Browse
{
    db_browse_t *browse = nullptr;
    db_browse_config_t config;

    // The default mask 0x0f covers media device (1), media channel (2), ConMon (4) and safe mode
    // (8), which makes four browse references. The socket arithmetic in the tests counts on these
    // four. Upgrade mode (16) and Via (32) need the wider 0x3f.
    explicit Browse(uint32_t types = 0x0f, int mode = DB_DNSSD_CONNECTION_MODE_SHARED)
    {
        db_browse_new(nullptr, types, &browse);
        db_browse_set_dnssd_connection_mode(browse, mode);
        db_browse_set_node_changed_callback(browse, RecordNode);
        db_browse_set_network_changed_callback(browse, RecordNetwork);
        db_browse_config_init_defaults(&config);
        // Network 0 is tied to interface 5, the index most tests advertise on. Tests of interface
        // learning set an index to zero instead.
        config.interface_indexes[0] = 5;
    }
    // Runs when the test's scope ends, which is before cleanup() deletes the daemon, so the
    // references are released while the daemon still exists.
    ~Browse() { db_browse_delete(browse); }
    // Takes the config as it stands at the call. Editing the member afterwards has no effect until
    // the next start.
    aud_error_t Start() { return db_browse_start_config(browse, &config); }
    db_browse_network_t *Tree() const { return db_browse_get_network(browse); }
};

// A complete ConMon record: 16 hex digits of id, a process number, a vendor id, a dotted broadcast
// address and two ids, one as plain text and one as hex digits behind an underscore.
const QStringList kConmonTxt = {"id=001dc1fffe123456", "process=2", "vid=0000000000000001", "vba=10.0.0.255",
                                "mf=Korvane", "model=_0a0b"};

} // namespace

// QtTest runs the private slots as tests in the order declared, with init() and cleanup() around
// each data row. A slot ending in _data supplies the rows for the slot of the same name.
class TestDanteDiscoveryBrowse : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void deviceAppearsAndGoes_data();
    void deviceAppearsAndGoes();
    void resolveTimeoutSendsOneReconfirm();
    void resolveWaitIgnoresAWallClockStep();
    void answerOnAnotherInterfaceIsIgnored();
    void networksLearnTheirInterfaces();
    void oneNetworkLearnsTheFirstInterface();
    void nameLimits();
    void withdrawalRetiresPendingResolves();
    void resolveBudget();
    void settings();
    void closedDaemonEndsTheLoop();
    void refusedDaemonFailsTheStart();
    void reconfirmOperations();
    void reresolve();
    void records_data();
    void records();
    void lostChannelOfUnknownDevice();
    void processResult();
    void addressQuery();
    void postprocessing();
    void handles();
    void waitForOneResult();
    void aes67Streams();
    void aes67StreamsOutliveAWallClockStep();
    void aes67Refusals();

private:
    // Owned by the fixture from init() to cleanup(). closedDaemonEndsTheLoop() swaps in a new one,
    // which cleanup() then deletes.
    ScriptedDaemon *m_daemon = nullptr;
};

void TestDanteDiscoveryBrowse::init()
{
    // A new daemon for each test and data row means that adverts, answers and recorded
    // reconfirmations cannot carry over. It is installed before a test creates any reference.
    m_daemon = new ScriptedDaemon;
    m_daemon->Install();
    g_changes.clear();
    g_networkChanged = 0;
}

// Also runs after a failed test, so the next init() starts without a leftover daemon.
void TestDanteDiscoveryBrowse::cleanup()
{
    delete m_daemon;
    m_daemon = nullptr;
}

void TestDanteDiscoveryBrowse::deviceAppearsAndGoes_data()
{
    // Both rows expect the same tree; the mode changes the number of connections and with it the
    // order in which waiting events are delivered.
    QTest::addColumn<int>("mode");
    QTest::newRow("one shared connection") << int(DB_DNSSD_CONNECTION_MODE_SHARED);
    QTest::newRow("a connection per reference") << int(DB_DNSSD_CONNECTION_MODE_PER_REFERENCE);
}

void TestDanteDiscoveryBrowse::deviceAppearsAndGoes()
{
    QFETCH(int, mode);
    Browse b(0x0f, mode);
    QCOMPARE(b.Start(), AUD_SUCCESS);
    // Adverts and answers are merely queued here. All of them are in place before the first pass,
    // so each resolve finds its answer waiting.
    m_daemon->AddAdvert(5, "Studio-A", kArc);
    m_daemon->AddAdvert(5, "Studio-A", kCmc);
    m_daemon->AddAdvert(5, "01@Studio-A", kChan);
    m_daemon->SetResolveAnswer(5, "Studio-A", kArc, "studio-a.local.", 4440, Txt({"arcp_vers=2.7.1", "mf=Audinate"}));
    m_daemon->SetResolveAnswer(5, "Studio-A", kCmc, "studio-a.local.", 8800, Txt(kConmonTxt));
    // The valueless "default" entry makes "01" the channel's canonical name. Without it the same
    // advert would add a label to channel 1.
    m_daemon->SetResolveAnswer(5, "01@Studio-A", kChan, "studio-a.local.", 4440,
                               Txt({"id=1", "default", "rate=48000", "enc=24"}));
    QCOMPARE(Pump(b.browse), AUD_SUCCESS);

    db_browse_device_t *device = db_browse_network_device_with_name(b.Tree(), "Studio-A");
    QVERIFY(device);
    // The sum is 1 | 4 = 5. The channel's own type bit is kept on the channel node and does not
    // appear on the device.
    QCOMPARE(int(db_browse_device_get_browse_types(device)),
             int(DB_TYPE_MEDIA_DEVICE | DB_TYPE_CONMON_DEVICE));
    char instance[DANTE_INSTANCE_ID_STR_LENGTH];
    // The text form is the id, a colon and the process number, taken from "id" and "process" in
    // the ConMon record.
    QCOMPARE(QByteArray(dante_instance_id_to_string(db_browse_device_get_instance_id(device), instance)),
             QByteArray("001dc1fffe123456:2"));
    // The default name is the resolved host without its domain, here "studio-a.local." cut to
    // "studio-a".
    QCOMPARE(QByteArray(db_browse_device_get_default_name(device)), QByteArray("studio-a"));
    QCOMPARE(db_browse_device_get_num_channels(device), 1u);
    QVERIFY(g_changes.contains("device Studio-A added"));
    QVERIFY(g_changes.contains("channel 01 added"));
    // How often the network callback runs depends on how events fall into passes, so no exact
    // count is expected.
    QVERIFY(g_networkChanged > 0);
    QCOMPARE(m_daemon->RunningResolves(), 0); // each resolve ends with its answer
    QCOMPARE(b.browse->active.count, 0u);

    // Drops the additions, leaving the exact removal sequence to compare below.
    g_changes.clear();
    m_daemon->RemoveAdvert(5, "01@Studio-A", kChan);
    // The ConMon advert still holds the device up, so losing this one reports "modified". The
    // device goes when its last service is withdrawn.
    m_daemon->RemoveAdvert(5, "Studio-A", kArc);
    m_daemon->RemoveAdvert(5, "Studio-A", kCmc);
    QCOMPARE(Pump(b.browse), AUD_SUCCESS);
    QCOMPARE(db_browse_network_get_num_devices(b.Tree()), 0u);
    // One connection delivers in arrival order; separate ones row by row.
    if (mode == DB_DNSSD_CONNECTION_MODE_SHARED)
        QCOMPARE(g_changes, QStringList({"channel 01 removed", "device Studio-A modified", "device Studio-A removed"}));
    else
        QCOMPARE(g_changes, QStringList({"device Studio-A modified", "channel 01 removed", "device Studio-A removed"}));

    db_browse_stop(b.browse);
    // Stopping has to release the browse references and, in either mode, each connection to the
    // daemon.
    QCOMPARE(m_daemon->RunningBrowses(), 0);
    QCOMPARE(m_daemon->Connections(), 0);
}

// The wall clock set an hour ahead while a resolve waits: the resolve keeps its
// own time and no reconfirmation goes out.
void TestDanteDiscoveryBrowse::resolveWaitIgnoresAWallClockStep()
{
    Browse b;
    // Far longer than any machine takes between the start and the pass below.
    b.config.resolve_timeout = {60, 0};
    QCOMPARE(b.Start(), AUD_SUCCESS);
    // No resolve answer is scripted for this name, so the resolve stays open for as long as the
    // browse lets it.
    m_daemon->AddAdvert(5, "Silent", kArc);
    QCOMPARE(Pump(b.browse, 2), AUD_SUCCESS);
    QCOMPARE(m_daemon->RunningResolves(), 1);
    // The step of 3600 seconds is far beyond the 60 second timeout. A deadline measured on the
    // wall clock would pass at once and the next pass would drop the resolve.
    WallClockStep stepped(3600);
    QCOMPARE(Pump(b.browse, 2), AUD_SUCCESS);
    QCOMPARE(m_daemon->RunningResolves(), 1);
    QVERIFY(m_daemon->Reconfirmations().empty());
}

void TestDanteDiscoveryBrowse::resolveTimeoutSendsOneReconfirm()
{
    Browse b;
    // Long enough that a busy machine cannot let it run out before the resolve is
    // counted below; the wait for the reconfirmation bounds only a hang.
    b.config.resolve_timeout = {2, 0};
    QCOMPARE(b.Start(), AUD_SUCCESS);
    m_daemon->AddAdvert(5, "Silent", kArc);
    QCOMPARE(Pump(b.browse, 2), AUD_SUCCESS);
    QCOMPARE(m_daemon->RunningResolves(), 1);
    // Passing no socket set and an output time asks the browse when it next needs a pass. Zero in
    // both fields would mean that no deadline was reported.
    aud_utime_t next = {0, 0};
    QCOMPARE(db_browse_process(b.browse, nullptr, &next), AUD_SUCCESS);
    QVERIFY(next.tv_sec != 0 || next.tv_usec != 0); // the resolve's deadline
    // The comma expression runs one pass on every retry and then reads the count. Merely waiting
    // would not do, because the timeout is handled inside a pass.
    QTRY_COMPARE_WITH_TIMEOUT(int((Pump(b.browse, 1), m_daemon->Reconfirmations().size())), 1, 30000);
    QCOMPARE(m_daemon->RunningResolves(), 0);
    // Further passes after the timeout would bring out a second reconfirmation if the expired
    // resolve were still on a list.
    QCOMPARE(Pump(b.browse, 3), AUD_SUCCESS);
    const auto reconfirms = m_daemon->Reconfirmations();
    QCOMPARE(int(reconfirms.size()), 1);
    QCOMPARE(int(reconfirms[0].interface_index), 5);
    // The record being doubted is the PTR record, so its name is the service type and not the
    // instance. Type 12 is PTR and class 1 is IN; the instance appears in the record data.
    QCOMPARE(QByteArray::fromStdString(reconfirms[0].full_name), QByteArray("_netaudio-arc._udp.local."));
    QCOMPARE(int(reconfirms[0].rrtype), 12);
    QCOMPARE(int(reconfirms[0].rrclass), 1);
    const QByteArray rdata(reinterpret_cast<const char *>(reconfirms[0].rdata.data()),
                           static_cast<int>(reconfirms[0].rdata.size()));
    // DNS wire form, each label behind its length byte: 1+6, 1+13, 1+4 and 1+5 bytes make 32, and
    // the root label's zero makes 33. That zero is the literal's own terminator, which is why the
    // length is given explicitly.
    QCOMPARE(rdata, QByteArray("\x06Silent\x0d_netaudio-arc\x04_udp\x05local", 33)); // with its closing zero
    // The advert stays until DNS-SD withdraws it; nothing was added for it.
    QCOMPARE(db_browse_network_get_num_devices(b.Tree()), 0u);
}

void TestDanteDiscoveryBrowse::answerOnAnotherInterfaceIsIgnored()
{
    Browse b;
    // Just 20 milliseconds, since this test wants the resolve to run out soon.
    b.config.resolve_timeout = {0, 20000};
    QCOMPARE(b.Start(), AUD_SUCCESS);
    m_daemon->AddAdvert(5, "Elsewhere", kArc);
    // The answer is scripted on interface 6 for an advert heard on 5. It must neither add a device
    // nor count as the end of the resolve.
    m_daemon->SetResolveAnswer(6, "Elsewhere", kArc, "elsewhere.local.", 4440, {});
    QCOMPARE(Pump(b.browse, 3), AUD_SUCCESS);
    QCOMPARE(db_browse_network_get_num_devices(b.Tree()), 0u);
    // A reconfirmation goes out for a resolve that timed out, so its arrival shows that the
    // foreign answer did not complete it.
    QTRY_COMPARE_WITH_TIMEOUT(int((Pump(b.browse, 1), m_daemon->Reconfirmations().size())), 1, 2000);
}

void TestDanteDiscoveryBrowse::networksLearnTheirInterfaces()
{
    Browse b;
    b.config.num_networks = 2;
    // Zero leaves network 1 without an interface, to be learned from adverts. Network 0 keeps the
    // fixed index 5.
    b.config.interface_indexes[1] = 0;
    QCOMPARE(b.Start(), AUD_SUCCESS);
    const uint32_t loopback = b.browse->loopback.index;
    QVERIFY(loopback != 0);
    // The order matters. Interface 7 comes first and is taken by network 1; 9 then finds no
    // network free, and the loopback interface is recognised apart from both.
    for (uint32_t ifindex : {7u, 9u, loopback}) {
        const QByteArray name = "dev" + QByteArray::number(ifindex);
        m_daemon->AddAdvert(ifindex, name.toStdString(), kArc);
        m_daemon->SetResolveAnswer(ifindex, name.toStdString(), kArc, "h.local.", 4440, {});
    }
    QCOMPARE(Pump(b.browse), AUD_SUCCESS);
    QCOMPARE(db_browse_interface_index_at_index(b.browse, 1), 7u);
    const db_browse_device_t *seven = db_browse_network_device_with_name(b.Tree(), "dev7");
    QVERIFY(seven);
    // Types are kept per network, so this shows that the advert was filed under the network that
    // learned the interface and not under network 0.
    QCOMPARE(int(db_browse_device_get_browse_types_on_network(seven, 1)), int(DB_TYPE_MEDIA_DEVICE));
    // An advert on an interface that belongs to no network adds nothing, although an answer for it
    // was scripted.
    QVERIFY(!db_browse_network_device_with_name(b.Tree(), "dev9"));
    const db_browse_device_t *local = db_browse_network_device_with_name(b.Tree(), qPrintable("dev" + QString::number(loopback)));
    QVERIFY(local);
    QCOMPARE(int(db_browse_device_get_browse_types_on_localhost(local)), int(DB_TYPE_MEDIA_DEVICE));
    // The learned index holds until the configuration is copied again.
    db_browse_stop(b.browse);
    QCOMPARE(b.Start(), AUD_SUCCESS);
    // Starting again copies the zero from the test's config over the learned 7, so an interface is
    // learned afresh after each start.
    QCOMPARE(db_browse_interface_index_at_index(b.browse, 1), 0u);
}

void TestDanteDiscoveryBrowse::oneNetworkLearnsTheFirstInterface()
{
    Browse b;
    // With a single network and no index given, the first advert decides: interface 12 becomes
    // network 0's.
    b.config.interface_indexes[0] = 0;
    QCOMPARE(b.Start(), AUD_SUCCESS);
    m_daemon->AddAdvert(12, "dev", kArc);
    m_daemon->SetResolveAnswer(12, "dev", kArc, "h.local.", 4440, {});
    QCOMPARE(Pump(b.browse), AUD_SUCCESS);
    QCOMPARE(db_browse_interface_index_at_index(b.browse, 0), 12u);
    QVERIFY(db_browse_network_device_with_name(b.Tree(), "dev"));
}

void TestDanteDiscoveryBrowse::nameLimits()
{
    Browse b;
    QCOMPARE(b.Start(), AUD_SUCCESS);
    // A device name of 32 characters is one too many. The advert is dropped before any resolve is
    // made for it.
    m_daemon->AddAdvert(5, std::string(32, 'd'), kArc);
    // Both halves have the full 31 characters, which with the '@' gives 63, the longest label DNS
    // allows.
    m_daemon->AddAdvert(5, std::string(31, 'c') + "@" + std::string(31, 'd'), kChan);
    QCOMPARE(Pump(b.browse, 1), AUD_SUCCESS);
    // Counts both lists, so a resolve for the long device name would show up whether it had
    // started or was still queued.
    QCOMPARE(b.browse->pending.count + b.browse->active.count, 1u);
    // List entries point back to the resolve that holds them through owner. The type shows that
    // the surviving resolve is the channel's.
    const auto *resolve = static_cast<db_resolve_t *>(b.browse->active.head->owner);
    QCOMPARE(int(resolve->type), int(DB_TYPE_INDEX_MEDIA_CHANNEL));
}

void TestDanteDiscoveryBrowse::withdrawalRetiresPendingResolves()
{
    Browse b;
    b.config.num_networks = 2;
    b.config.interface_indexes[1] = 6;
    QCOMPARE(db_browse_set_max_sockets(b.browse, 4 + 1), AUD_SUCCESS); // one resolve at a time
    QCOMPARE(b.Start(), AUD_SUCCESS);
    m_daemon->AddAdvert(5, "first", kArc);
    m_daemon->AddAdvert(5, "dev", kArc);
    m_daemon->AddAdvert(6, "dev", kArc);
    // The single place goes to "first", the earliest advert, and both "dev" resolves wait behind
    // it.
    QCOMPARE(Pump(b.browse, 1), AUD_SUCCESS);
    QCOMPARE(b.browse->active.count, 1u);
    QCOMPARE(b.browse->pending.count, 2u);
    // Withdraws "dev" on interface 5 alone. The pending resolve for network 0 must go while the
    // one of the same name on network 1 stays.
    m_daemon->RemoveAdvert(5, "dev", kArc);
    QCOMPARE(Pump(b.browse, 1), AUD_SUCCESS);
    QCOMPARE(b.browse->pending.count, 1u);
    const auto *left = static_cast<db_resolve_t *>(b.browse->pending.head->owner);
    QCOMPARE(QByteArray(left->name), QByteArray("dev"));
    // The name alone cannot tell the two resolves apart; the network shows that the right one was
    // kept.
    QCOMPARE(left->network, 1u);
}

void TestDanteDiscoveryBrowse::resolveBudget()
{
    Browse b(0x0f, DB_DNSSD_CONNECTION_MODE_PER_REFERENCE);
    // The limit covers browses and resolves together: 18 sockets less the 4 browses leaves 14
    // resolves at a time.
    QCOMPARE(db_browse_set_max_sockets(b.browse, 18), AUD_SUCCESS);
    QCOMPARE(db_browse_get_max_sockets(b.browse), 18u);
    // The least that can work is 5: the four browses plus one resolve.
    QCOMPARE(db_browse_get_min_sockets(b.browse), 5u);
    QCOMPARE(b.Start(), AUD_SUCCESS);
    for (int i = 0; i < 20; ++i)
        m_daemon->AddAdvert(5, "dev" + std::to_string(i), kArc);
    QCOMPARE(Pump(b.browse, 1), AUD_SUCCESS);
    // Of 20 adverts, 14 fill the budget and the remaining 6 wait as pending. None is dropped.
    QCOMPARE(b.browse->active.count, 14u);
    QCOMPARE(b.browse->pending.count, 6u);
    dante_sockets_t sockets;
    memset(&sockets, 0, sizeof sockets);
    QCOMPARE(db_browse_get_sockets(b.browse, &sockets), AUD_SUCCESS);
    size_t count = 0;
    // Called without a list and with room for none, it reports just how many sockets the set
    // holds.
    dante_sockets_list_sockets(&sockets, 0, &count, nullptr);
    QCOMPARE(int(count), 4 + 14);
    // Answers free places for the rest, in arrival order.
    for (int i = 0; i < 20; ++i)
        m_daemon->SetResolveAnswer(5, "dev" + std::to_string(i), kArc, "h.local.", 4440, {});
    // The first answers free 14 places and the 6 waiting resolves move up, so later passes are
    // needed before all 20 devices are there.
    QCOMPARE(Pump(b.browse, 4), AUD_SUCCESS);
    QCOMPARE(db_browse_network_get_num_devices(b.Tree()), 20u);
    QCOMPARE(b.browse->active.count + b.browse->pending.count, 0u);
}

void TestDanteDiscoveryBrowse::settings()
{
    db_browse_t *browse = nullptr;
    // Bit 0x80 stands for no advert type the browser knows, and one unknown bit refuses the whole
    // mask.
    QCOMPARE(db_browse_new(nullptr, 0x80, &browse), AUD_ERR_INVALIDPARAMETER);
    Browse b;
    // Four sockets would hold the browses but leave no room for a resolve, so this is one below
    // the minimum.
    QCOMPARE(db_browse_set_max_sockets(b.browse, 4), AUD_ERR_INVALIDPARAMETER);
    QCOMPARE(db_browse_set_max_sockets(b.browse, 18), AUD_SUCCESS);
    QCOMPARE(b.browse->max_resolves, 14u);
    // Seventeen characters is the longest subtype that fits; one more is refused as truncated.
    QCOMPARE(db_browse_set_subtype(b.browse, QByteArray(17, 's').constData()), AUD_SUCCESS);
    QCOMPARE(db_browse_set_subtype(b.browse, QByteArray(18, 's').constData()), AUD_ERR_TRUNCATED);
    // The refused call leaves the subtype empty. It neither keeps the earlier value nor stores a
    // shortened one.
    QCOMPARE(QByteArray(b.browse->subtype), QByteArray());
    const dante_id64_t id = {{0, 0x1d, 0xc1}};
    QCOMPARE(db_browse_set_id64_filter(b.browse, &id), AUD_SUCCESS);
    // The filter becomes a subtype made of an underscore and the first three id bytes in hex: 00,
    // 1d, c1 give "_001dc1".
    QCOMPARE(QByteArray(b.browse->subtype), QByteArray("_001dc1"));
    QCOMPARE(db_browse_dnssd_connection_mode(b.browse), 1);
    QCOMPARE(b.Start(), AUD_SUCCESS);
    QCOMPARE(b.Start(), AUD_ERR_INVALIDSTATE);
    // While the browse runs, repeating the current limit is accepted; changing it to another
    // value, as on the next line, is not.
    QCOMPARE(db_browse_set_max_sockets(b.browse, 18), AUD_SUCCESS);
    QCOMPARE(db_browse_set_max_sockets(b.browse, 19), AUD_ERR_INVALIDSTATE);
    QCOMPARE(db_browse_set_dnssd_connection_mode(b.browse, 2), AUD_ERR_INVALIDSTATE);
    // A subtype browse still hears the base type's adverts.
    m_daemon->AddAdvert(5, "dev", kArc);
    m_daemon->SetResolveAnswer(5, "dev", kArc, "h.local.", 4440, {});
    QCOMPARE(Pump(b.browse), AUD_SUCCESS);
    QVERIFY(db_browse_network_device_with_name(b.Tree(), "dev"));
    dante_sockets_t sockets;
    memset(&sockets, 0, sizeof sockets);
    QCOMPARE(db_browse_get_sockets(b.browse, &sockets), AUD_SUCCESS);
    size_t count = 0;
    dante_sockets_list_sockets(&sockets, 0, &count, nullptr);
    QCOMPARE(int(count), 1); // one shared socket for everything
    db_browse_stop(b.browse);
    QCOMPARE(db_browse_get_sockets(b.browse, &sockets), AUD_ERR_INVALIDSTATE);
    // Stopping empties the tree, so device pointers taken earlier must not be used after it.
    QCOMPARE(db_browse_network_get_num_devices(b.Tree()), 0u);
}

void TestDanteDiscoveryBrowse::closedDaemonEndsTheLoop()
{
    for (int mode : {1, 2}) {
        {
            Browse b(0x0f, mode);
            QCOMPARE(b.Start(), AUD_SUCCESS);
            // Closed after the start, so the browse holds live connections that then end. The pass
            // has to report this as a failure, or a caller's loop would spin on sockets that stay
            // readable.
            m_daemon->CloseDaemon();
            QCOMPARE(Pump(b.browse, 1), AUD_ERR_DNSSDFAIL);
        }
        // A closed daemon cannot serve the second mode, so the next round gets a new one.
        delete m_daemon;
        m_daemon = new ScriptedDaemon;
        m_daemon->Install();
    }
}

void TestDanteDiscoveryBrowse::refusedDaemonFailsTheStart()
{
    Browse b;
    m_daemon->SetRefuseConnections(true);
    QCOMPARE(b.Start(), AUD_ERR_DNSSDFAIL);
    // A failed start leaves the browse stopped, so the same object can be started again without a
    // stop in between.
    QVERIFY(!b.browse->started);
    m_daemon->SetRefuseConnections(false);
    QCOMPARE(b.Start(), AUD_SUCCESS);
}

void TestDanteDiscoveryBrowse::reconfirmOperations()
{
    Browse b;
    QCOMPARE(b.Start(), AUD_SUCCESS);
    m_daemon->AddAdvert(5, "dev", kArc);
    m_daemon->AddAdvert(5, "dev", kCmc);
    m_daemon->AddAdvert(5, "01@dev", kChan);
    // "01" is the canonical name of channel 1 and "Kick", lacking "default", a label on it. They
    // are separate adverts and need separate reconfirmations.
    m_daemon->AddAdvert(5, "Kick@dev", kChan);
    m_daemon->SetResolveAnswer(5, "dev", kArc, "h.local.", 4440, {});
    m_daemon->SetResolveAnswer(5, "dev", kCmc, "h.local.", 8800, Txt(kConmonTxt));
    m_daemon->SetResolveAnswer(5, "01@dev", kChan, "h.local.", 4440, Txt({"id=1", "default", "rate=48000", "enc=24"}));
    m_daemon->SetResolveAnswer(5, "Kick@dev", kChan, "h.local.", 4440, Txt({"id=1", "rate=48000", "enc=24"}));
    QCOMPARE(Pump(b.browse), AUD_SUCCESS);
    db_browse_device_t *device = db_browse_network_device_with_name(b.Tree(), "dev");
    QVERIFY(device);
    // A mask of zero means all types the device has, and AUD_TRUE takes in its channels and
    // labels: two device adverts plus two channel adverts make four.
    QCOMPARE(db_browse_device_reconfirm(device, 0, AUD_TRUE), AUD_SUCCESS);
    QStringList names;
    for (const auto &r : m_daemon->Reconfirmations()) {
        const QByteArray rdata(reinterpret_cast<const char *>(r.rdata.data()), static_cast<int>(r.rdata.size()));
        // The first byte is the length of the first label, the instance name. For "dev" it is 3,
        // so three characters from offset 1 are taken.
        names << QString::fromLatin1(rdata.mid(1, rdata.at(0))) + " " + QString::fromStdString(r.full_name);
    }
    QCOMPARE(names, QStringList({"dev _netaudio-arc._udp.local.", "dev _netaudio-cmc._udp.local.",
                                 "01@dev _netaudio-chan._udp.local.", "Kick@dev _netaudio-chan._udp.local."}));
    // The second network has no interface index.
    QCOMPARE(db_browse_reconfirm_device_on_network(b.browse, "dev", 1, DB_TYPE_MEDIA_DEVICE), AUD_SUCCESS);
    // With the loopback index cleared as well, the next call has no interface to send on and
    // reports an invalid state.
    b.browse->loopback.index = 0;
    QCOMPARE(db_browse_reconfirm_channel_or_label_on_network(b.browse, "01", "dev", 1), AUD_ERR_INVALIDSTATE);
}

void TestDanteDiscoveryBrowse::reresolve()
{
    Browse b;
    QCOMPARE(b.Start(), AUD_SUCCESS);
    m_daemon->AddAdvert(5, "dev", kArc);
    m_daemon->SetResolveAnswer(5, "dev", kArc, "h.local.", 4440, Txt({"arcp_vers=1.0.0"}));
    QCOMPARE(Pump(b.browse), AUD_SUCCESS);
    db_browse_device_t *device = db_browse_network_device_with_name(b.Tree(), "dev");
    QVERIFY(device);
    // Channels are not resolved through their device, so the channel type is refused here rather
    // than ignored.
    QCOMPARE(db_browse_device_reresolve(device, DB_TYPE_MEDIA_CHANNEL), AUD_ERR_NOTSUPPORTED);
    QCOMPARE(db_browse_device_reresolve(device, 0), AUD_SUCCESS);
    // The call before, with its mask of zero, already queued this resolve. A second request for
    // the same advert is turned away instead of running beside it.
    QCOMPARE(db_browse_reresolve_device_on_network(b.browse, "dev", 0, DB_TYPE_MEDIA_DEVICE), AUD_ERR_INPROGRESS);
    // The old answer is removed first, so the version seen below can have come from the new record
    // alone.
    m_daemon->ClearResolveAnswers();
    m_daemon->SetResolveAnswer(5, "dev", kArc, "h.local.", 4440, Txt({"arcp_vers=3.1.4"}));
    QCOMPARE(Pump(b.browse), AUD_SUCCESS);
    // Reads through the pointer taken before the second resolve: the device is updated in place
    // and not replaced.
    QCOMPARE(int(db_browse_device_get_arcp_version(device)->major), 3);
}

void TestDanteDiscoveryBrowse::records_data()
{
    // The first four columns describe one advert and its answer. "tree" is the expected output of
    // Describe(), empty when the record is refused, and "pending" is the result the passes should
    // give.
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("txt");
    QTest::addColumn<int>("port");
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<aud_error_t>("pending");

    // QtTest matches a streamed value's type against its column, so results go in as aud_error_t
    // values rather than bare constants.
    const aud_error_t ok = AUD_SUCCESS;
    QTest::newRow("media device without TXT") << kArc << "Amp" << QStringList() << 4440
        << QStringList({"Amp types=1 host=host arcp=0.0.0 min=0.0.0 router=0.0.0 info='' mf=_00 model=_00"}) << ok;
    // A version of two parts is filled up with zero, 2.6 becoming 2.6.0, and one without a number
    // reads as 0.0.0 without losing the device. The second "model" has no value and leaves the
    // first in place.
    QTest::newRow("media device versions and ids") << kArc << "Amp"
        << QStringList({"arcp_vers=2.6", "arcp_min=x", "router_vers=4.1.2", "router_info=Brooklyn", "mf=Audinate",
                        "model=_0a0b", "model", "other=1"}) << 4440
        << QStringList({"Amp types=1 host=host arcp=2.6.0 min=0.0.0 router=4.1.2 info='Brooklyn' mf=Audinate model=_0a0b"})
        << ok;
    // A channel advert alone creates its device too, but with no types and no host name, as
    // nothing has been resolved for the device itself.
    QTest::newRow("channel") << kChan << "01@Studio-A" << QStringList({"id=1", "default", "rate=48000", "enc=24"})
        << 4440 << QStringList({"Studio-A types=0 host=", "  channel 1 '01' types=2 rate=48000 native=24 map=4 other="})
        << ok;
    // Without "default" the name becomes a label. The channel is still created under its id, with
    // an empty canonical name and no type bit.
    QTest::newRow("label") << kChan << "01@Studio-A" << QStringList({"id=1", "rate=48000", "enc=24"}) << 4440
        << QStringList({"Studio-A types=0 host=", "  channel 1 '' types=0 rate=48000 native=24 map=4 other=",
                        "    label '01'"}) << ok;
    // The first encoding listed is the native one, here 16. The map adds a bit for each PCM width:
    // 24 alone gives 4, and the three together give 2 + 4 + 8 = 14.
    QTest::newRow("three encodings") << kChan << "02@Studio-A"
        << QStringList({"id=2", "default", "rate=96000", "enc=16 24 32"}) << 4440
        << QStringList({"Studio-A types=0 host=", "  channel 2 '02' types=2 rate=96000 native=16 map=14 other="}) << ok;
    // Nine encodings outside PCM are more than the channel can store. The handler's failure
    // reaches the caller, and neither the channel nor its device is left in the tree.
    QTest::newRow("nine encodings") << kChan << "03@Studio-A"
        << QStringList({"id=3", "default", "rate=48000", "enc=101 102 103 104 105 106 107 108 109"}) << 4440
        << QStringList() << aud_error_t(AUD_ERR_NOMEMORY);
    // The part behind '@' names the device. A name without it has no owner and is skipped without
    // an error.
    QTest::newRow("channel without '@'") << kChan << "Studio-A" << QStringList({"id=1", "default", "rate=48000", "enc=24"})
        << 4440 << QStringList() << ok;
    // Rate and id are both required: this row and the next each lack one and expect no tree and no
    // error.
    QTest::newRow("channel without rate") << kChan << "01@Studio-A" << QStringList({"id=1", "default", "enc=24"})
        << 4440 << QStringList() << ok;
    QTest::newRow("channel with an empty id") << kChan << "01@Studio-A"
        << QStringList({"id=", "default", "rate=48000", "enc=24"}) << 4440 << QStringList() << ok;
    QTest::newRow("conmon device") << kCmc << "Studio-A" << kConmonTxt << 8800
        << QStringList({"Studio-A types=4 host=host instance=001dc1fffe123456:2 vid=0000000000000001 vba=0a0000ff "
                        "mf=Korvane model=_0a0b"}) << ok;
    // ConMon ids must be exactly 16 hex digits. The rows with 15 digits, a stray letter or no
    // process number each refuse the whole record.
    QTest::newRow("conmon id of 15 characters") << kCmc << "Studio-A"
        << QStringList({"id=001dc1fffe12345", "process=2"}) << 8800 << QStringList() << ok;
    QTest::newRow("conmon id that is not hex") << kCmc << "Studio-A"
        << QStringList({"id=001dc1fffe12345x", "process=2"}) << 8800 << QStringList() << ok;
    QTest::newRow("conmon without process") << kCmc << "Studio-A" << QStringList({"id=001dc1fffe123456"}) << 8800
        << QStringList() << ok;
    // A broadcast address may be left out, but one that is present and malformed refuses the
    // record.
    QTest::newRow("conmon with three-part vba") << kCmc << "Studio-A"
        << QStringList({"id=001dc1fffe123456", "process=2", "vba=10.0.0"}) << 8800 << QStringList() << ok;
    // The manufacturer and model are optional here. An empty one, or one of nine characters where
    // the id holds eight bytes, stays unset and the device is still added.
    QTest::newRow("conmon with empty mf") << kCmc << "Studio-A"
        << QStringList({"id=001dc1fffe123456", "process=2", "mf=", "model=ABCDEFGHI"}) << 8800
        << QStringList({"Studio-A types=4 host=host instance=001dc1fffe123456:2 vid=0000000000000000 vba=00000000 "
                        "mf=_00 model=_00"}) << ok;
    // Safe mode needs no TXT at all: the advert itself counts, and version, id and process stay
    // zero.
    QTest::newRow("safe mode without TXT") << kSafe << "Studio-A" << QStringList() << 8800
        << QStringList({"Studio-A types=8 host=host safe=0 id=0000000000000000:0"}) << ok;
    QTest::newRow("safe mode") << kSafe << "Studio-A" << QStringList({"safe=3", "id=001dc1fffe123456", "process=1"})
        << 8800 << QStringList({"Studio-A types=8 host=host safe=3 id=001dc1fffe123456:1"}) << ok;
    // Unlike ConMon, upgrade mode accepts the record despite a bad id: the id stays zero while the
    // process number 4 is kept.
    QTest::newRow("upgrade mode with a short id") << kUpgr << "Studio-A" << QStringList({"upgr=7", "id=001dc1", "process=4"})
        << 8800 << QStringList({"Studio-A types=16 host=host upgr=7 id=0000000000000000:4"}) << ok;
    // Via ids have 8 hex digits and fill the first half of the instance id, so 0a0b0c0d reads back
    // as 0a0b0c0d00000000. The port comes out in host order as 8080.
    QTest::newRow("via device") << kVia << "Desk"
        << QStringList({"id=0a0b0c0d", "process=3", "vers_min=1.0", "vers_curr=1.2.3"}) << 8080
        << QStringList({"Desk types=32 host=host instance=0a0b0c0d00000000:3 port=8080 vers=1.0.0/1.2.3"}) << ok;
    // Sixteen digits are right for ConMon but refused here, so the length rule belongs to the
    // advert type.
    QTest::newRow("via id of 16 characters") << kVia << "Desk"
        << QStringList({"id=0a0b0c0d0a0b0c0d", "process=3", "vers_min=1.0", "vers_curr=1.2.3"}) << 8080
        << QStringList() << ok;
    // Via versions must parse. The media device row with "arcp_min=x" shows the looser rule, where
    // the version just reads as zero.
    QTest::newRow("via version without a number") << kVia << "Desk"
        << QStringList({"id=0a0b0c0d", "process=3", "vers_min=x", "vers_curr=1.2.3"}) << 8080 << QStringList() << ok;
    QTest::newRow("TXT length past its end") << kCmc << "Studio-A" << QStringList({"\xff" "id=001dc1fffe123456"})
        << 8800 << QStringList() << ok;
}

void TestDanteDiscoveryBrowse::records()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QStringList, txt);
    QFETCH(int, port);
    QFETCH(QStringList, tree);
    QFETCH(aud_error_t, pending);
    // Per-reference mode returns a handler's failure from the pass that ran it.
    Browse b(0x3f, DB_DNSSD_CONNECTION_MODE_PER_REFERENCE);
    QCOMPARE(b.Start(), AUD_SUCCESS);
    m_daemon->AddAdvert(5, name.toStdString(), type.toStdString());
    // The daemon hands the port over in network byte order (8080 as 1f 90).
    std::vector<uint8_t> record;
    for (const QString &entry : txt) {
        const QByteArray bytes = entry.toLatin1();
        if (bytes.startsWith('\xff')) {
            record.push_back(0xff); // a length that runs past the record
            record.insert(record.end(), bytes.begin() + 1, bytes.end());
        } else {
            // In a TXT record each entry follows a single length byte, which limits an entry to
            // 255 bytes.
            record.push_back(static_cast<uint8_t>(bytes.size()));
            record.insert(record.end(), bytes.begin(), bytes.end());
        }
    }
    m_daemon->SetResolveAnswer(5, name.toStdString(), type.toStdString(), "host.local.", static_cast<uint16_t>(port),
                               record);
    aud_error_t result = AUD_SUCCESS;
    // Stops at the first failure, so a later successful pass cannot cover up the handler's result.
    for (int i = 0; i < 4 && result == AUD_SUCCESS; ++i)
        result = Pump(b.browse, 1);
    QCOMPARE(result, pending);
    // Compared after a failed pass as well, which shows that a refused record left nothing half
    // built.
    QCOMPARE(Describe(b.Tree()), tree);
}

void TestDanteDiscoveryBrowse::lostChannelOfUnknownDevice()
{
    Browse b;
    QCOMPARE(b.Start(), AUD_SUCCESS);
    // No answer is scripted, so the device never enters the tree and the withdrawal refers to
    // something unknown.
    m_daemon->AddAdvert(5, "01@Nobody", kChan);
    QCOMPARE(Pump(b.browse, 1), AUD_SUCCESS);
    m_daemon->RemoveAdvert(5, "01@Nobody", kChan);
    // Cleared after the first pass, so whatever is recorded from here on comes from the
    // withdrawal.
    g_changes.clear();
    g_networkChanged = 0;
    QCOMPARE(Pump(b.browse, 2), AUD_SUCCESS);
    QVERIFY(g_changes.isEmpty());
    QCOMPARE(g_networkChanged, 0);
}

namespace {

// Shared by the three tests that browse without the browser object; each sets it to zero before
// the calls it counts.
int g_browseResults = 0;

// Every callback counts, additions, removals and errors alike.
void CountBrowse(dnssd_ref *, dnssd_flags_t, uint32_t, dnssd_error_t, const char *, const char *, const char *, void *)
{
    ++g_browseResults;
}

} // namespace

void TestDanteDiscoveryBrowse::processResult()
{
    dnssd_ref *ref = nullptr;
    QCOMPARE(dnssd_browse(&ref, 0, 0, kArc, "local", CountBrowse, nullptr), DNSSD_NO_ERROR);
    const int socket = dnssd_ref_socket(ref);
    g_browseResults = 0;
    // Nothing waiting: the peek would block, and nothing blocks.
    QCOMPARE(dt_dns_sd_process_result(socket, ref), int32_t(AUD_ERR_TIMEDOUT));
    // The socket has to be the one that belongs to the reference; any other number is refused
    // before reading.
    QCOMPARE(dt_dns_sd_process_result(socket + 1000, ref), int32_t(DNSSD_ERR_BAD_PARAM));
    m_daemon->AddAdvert(5, "a", kArc);
    m_daemon->AddAdvert(5, "b", kArc);
    // A single call delivers all that is waiting, which is why both adverts are counted after it.
    QCOMPARE(dt_dns_sd_process_result(socket, ref), 0);
    QCOMPARE(g_browseResults, 2);
    m_daemon->AddAdvert(5, "c", kArc);
    m_daemon->CloseDaemon();
    QCOMPARE(dt_dns_sd_process_result(socket, ref), 0); // what was sent before the close still arrives
    QCOMPARE(g_browseResults, 3);
    // With the queued advert consumed, the next call meets the closed connection and reports it as
    // a bad state, distinct from the timeout for having nothing to read.
    QCOMPARE(dt_dns_sd_process_result(socket, ref), int32_t(DNSSD_ERR_BAD_STATE));
    dnssd_ref_release(ref);
}

namespace {

QStringList g_addresses;

// Writes each answer as one line with host, address, interface, error and whether it was added.
// The address stays blank when it is missing or not IPv4.
void CollectAddress(dnssd_ref *, dnssd_flags_t flags, uint32_t interface_index, dnssd_error_t error,
                    const char *host, const sockaddr *address, uint32_t, void *)
{
    char text[INET_ADDRSTRLEN] = "";
    if (address && address->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in *>(address)->sin_addr, text, sizeof text);
    g_addresses << QStringLiteral("%1 %2 if%3 err%4 add%5").arg(host, text).arg(interface_index).arg(error)
                       .arg((flags & DNSSD_FLAG_ADD) ? 1 : 0);
}

} // namespace

void TestDanteDiscoveryBrowse::addressQuery()
{
    g_addresses.clear();
    in_addr address;
    inet_pton(AF_INET, "10.1.2.3", &address);
    // s_addr is already in network byte order, as inet_pton() left it, and is passed on unchanged.
    m_daemon->SetAddress(5, "studio-a.local.", address.s_addr);
    dnssd_ref *connection = nullptr;
    QCOMPARE(dnssd_create_connection(&connection), DNSSD_NO_ERROR);
    // For a shared operation the reference goes in holding the connection. The call replaces it
    // with a new one, so a copy is used to keep the connection's own reference.
    dnssd_ref *query = connection;
    QCOMPARE(dnssd_get_addr_info(&query, DNSSD_FLAG_SHARE_CONNECTION, 5, DNSSD_PROTOCOL_IPV4, "studio-a.local",
                                 CollectAddress, nullptr),
             DNSSD_NO_ERROR);
    QVERIFY(query != connection);
    // The shared operation has no socket of its own. Its results are therefore read through the
    // connection below.
    QCOMPARE(dnssd_ref_socket(query), dnssd_ref_socket(connection));
    QCOMPARE(dt_dns_sd_process_result(dnssd_ref_socket(connection), connection), 0);
    QCOMPARE(g_addresses, QStringList({"studio-a.local. 10.1.2.3 if5 err0 add1"}));
    // A released operation hears nothing more, though its connection stays.
    dnssd_ref_release(query);
    m_daemon->SetAddress(5, "studio-a.local.", address.s_addr);
    QCOMPARE(dt_dns_sd_process_result(dnssd_ref_socket(connection), connection), int32_t(AUD_ERR_TIMEDOUT));
    QCOMPARE(g_addresses.size(), 1);
    dnssd_ref_release(connection);
}

namespace {

QList<int> g_calls;
// Set by a test to make Note() add an entry while the queue is running. Note() clears it, so that
// happens once.
dt_dnssd_service_t *g_serviceToRequeue = nullptr;

// The queue passes the address of the stored context rather than the context itself, hence the
// extra dereference before the value is read.
void Note(void *contextAddress)
{
    const int value = static_cast<int>(reinterpret_cast<intptr_t>(*static_cast<void **>(contextAddress)));
    g_calls << value;
    if (g_serviceToRequeue && value == 1) {
        dt_dnssd_set_notify_when_done(g_serviceToRequeue, Note, reinterpret_cast<void *>(intptr_t(99)));
        g_serviceToRequeue = nullptr;
    }
}

// Carries a small number in a pointer. It is just turned back into a number and never
// dereferenced.
void *Ctx(int value)
{
    return reinterpret_cast<void *>(intptr_t(value));
}

} // namespace

void TestDanteDiscoveryBrowse::postprocessing()
{
    dt_dnssd_service_t service;
    // All zero bytes is the valid empty state of a service, so no separate initialiser is called.
    memset(&service, 0, sizeof service);
    g_calls.clear();
    QCOMPARE(dt_dnssd_set_notify_when_done(&service, Note, Ctx(1)), 0);
    // The same function with the same context is queued once, so the run below calls it a single
    // time.
    QCOMPARE(dt_dnssd_set_notify_when_done(&service, Note, Ctx(1)), 0);
    g_serviceToRequeue = &service;
    // While the daemon says more results are coming, the queue is held back. It runs on the first
    // call without the flag.
    dt_dnssd_process_morecoming(&service, DNSSD_FLAG_MORE_COMING);
    QVERIFY(g_calls.isEmpty());
    dt_dnssd_process_morecoming(&service, 0);
    QCOMPARE(g_calls, QList<int>({1}));
    dt_dnssd_process_morecoming(&service, 0);
    QCOMPARE(g_calls, QList<int>({1, 99})); // added during the run: called at the next one

    g_calls.clear();
    for (int i = 0; i < 33; ++i)
        QCOMPARE(dt_dnssd_set_notify_when_done(&service, Note, Ctx(i)), 0);
    // The 33 entries overflow one block of the queue and take exactly two, linked by _next, so the
    // calls below cross a block boundary.
    QVERIFY(service.postprocess.pending->_next);
    QVERIFY(!service.postprocess.pending->_next->_next);
    // Removes an entry from the middle of the first block. The others must keep their order around
    // the gap.
    QCOMPARE(dt_dnssd_clear_notify_when_done(&service, Note, Ctx(5)), 0);
    QCOMPARE(dt_dnssd_clear_notify_when_done(&service, Note, Ctx(500)), int(DT_DNSSD_ERR_NOTFOUND));
    dt_dnssd_postprocess(&service.postprocess);
    // 33 entries less the one cleared makes 32, running from 0 in the first block to 32 in the
    // second.
    QCOMPARE(g_calls.size(), 32);
    QCOMPARE(g_calls.first(), 0);
    QCOMPARE(g_calls.last(), 32);
    QVERIFY(!g_calls.contains(5));
    QVERIFY(!service.postprocess.pending && !service.postprocess.processing);
}

void TestDanteDiscoveryBrowse::handles()
{
    aud_event_loop_t *loop = nullptr;
    QCOMPARE(aud_event_loop_new(&loop), AUD_SUCCESS);
    dt_dnssd_t *handle = nullptr;
    QCOMPARE(dt_dnssd_new_with_size(loop, &handle, DT_DNSSD_FLAG_SHARED, 0), 0);
    // A shared handle also carries the flag that each operation started on it has to pass to the
    // daemon.
    QVERIFY(handle->shared);
    QCOMPARE(int(handle->flags), int(DNSSD_FLAG_SHARE_CONNECTION));
    QCOMPARE(QByteArray(dt_dnssd_domain_name(handle)), QByteArray("local"));
    QCOMPARE(dt_dnssd_set_domain(handle, "example."), AUD_SUCCESS);
    QCOMPARE(QByteArray(dt_dnssd_domain_name(handle)), QByteArray("example."));
    // A null name goes back to the default domain instead of leaving none set.
    QCOMPARE(dt_dnssd_set_domain(handle, nullptr), AUD_SUCCESS);
    QCOMPARE(QByteArray(dt_dnssd_domain_name(handle)), QByteArray("local"));

    // A service of its own registered with the loop; the loop's pass delivers.
    dt_dnssd_service_t service;
    memset(&service, 0, sizeof service);
    dnssd_ref *ref = nullptr;
    QCOMPARE(dnssd_browse(&ref, 0, 0, kArc, "local", CountBrowse, nullptr), DNSSD_NO_ERROR);
    QCOMPARE(dt_dnssd_add_handler(handle, ref, &service), 0);
    g_browseResults = 0;
    m_daemon->AddAdvert(5, "x", kArc);
    // An upper bound of 100 milliseconds: the advert is already waiting, so the loop normally
    // returns at once.
    const aud_utime_t wait = {0, 100000};
    QCOMPARE(aud_event_loop_process(loop, &wait, nullptr), AUD_SUCCESS);
    QCOMPARE(g_browseResults, 1);
    // Takes the service out of the loop and clears its handle. The test makes no separate release
    // of ref afterwards.
    QCOMPARE(dt_dnssd_release_service(&service), 0);
    QVERIFY(!service.handle);
    // The handle goes before the loop it was created with, which the following handles use as
    // well.
    dt_dnssd_release(handle);

    // A daemon too old for shared connections gives a plain handle.
    m_daemon->SetDaemonVersion(1610099);
    handle = nullptr;
    // The shared flag is a wish: with an older daemon the call still succeeds, and the caller must
    // read handle->shared to learn which kind it got.
    QCOMPARE(dt_dnssd_new_with_size(loop, &handle, DT_DNSSD_FLAG_SHARED, 0), 0);
    QVERIFY(handle && !handle->shared && handle->flags == 0);
    dt_dnssd_release(handle);
    m_daemon->SetDaemonVersion(0, false);
    handle = nullptr;
    // If the daemon's version cannot be had at all, no handle is made and the pointer stays null.
    QCOMPARE(dt_dnssd_new_with_size(loop, &handle, DT_DNSSD_FLAG_SHARED, 0), int(DT_DNSSD_ERR_CONNECT));
    QVERIFY(!handle);
    aud_event_loop_delete(loop);
}

void TestDanteDiscoveryBrowse::waitForOneResult()
{
    dnssd_ref *ref = nullptr;
    QCOMPARE(dnssd_browse(&ref, 0, 0, kArc, "local", CountBrowse, nullptr), DNSSD_NO_ERROR);
    QElapsedTimer timer;
    timer.start();
    // A null time means the function's own default wait. The lower limit of 450 milliseconds below
    // leaves room for timer rounding, and no upper limit is set because a busy machine may take
    // longer.
    QCOMPARE(dt_dnssd_sdref_process_one(ref, nullptr), int(DT_DNSSD_ERR_NOTFOUND));
    QVERIFY(timer.elapsed() >= 450);
    g_browseResults = 0;
    m_daemon->AddAdvert(5, "x", kArc);
    const aud_utime_t shortWait = {0, 50000};
    QCOMPARE(dt_dnssd_sdref_process_one(ref, &shortWait), 0);
    QCOMPARE(g_browseResults, 1);
    dnssd_ref_release(ref);
}

namespace {

// Builds a SAP datagram: an eight-byte header, the payload type and an SDP description. The hash
// also serves as the channel count, so a different hash always comes with different content.
QByteArray Announcement(uint16_t hash, const QByteArray &origin, bool deletion = false, uint64_t session = 42)
{
    QByteArray datagram;
    // The top bits give SAP version 1, which is 0x20, and bit 0x04 marks a deletion. The zero byte
    // that follows says there is no authentication data.
    datagram.append(char(deletion ? 0x24 : 0x20));
    datagram.append(char(0));
    // High byte first, as SAP requires; hash 2 is sent as 00 02.
    datagram.append(char(hash >> 8));
    datagram.append(char(hash & 0xff));
    // The sender address is the same in all datagrams, so streams differ by the origin and session
    // inside the SDP alone.
    datagram.append(QByteArray::fromHex("c0a8010a"));
    // The type has 15 characters; the length 16 includes the zero that ends it in the datagram.
    datagram.append(QByteArray("application/sdp", 16));
    datagram.append("v=0\r\no=- " + QByteArray::number(qulonglong(session)) + " 1 IN IP4 " + origin
                    + "\r\ns=Stream\r\nt=0 0\r\nm=audio 5004 RTP/AVP 96\r\na=rtpmap:96 L24/48000/" + QByteArray::number(hash)
                    + "\r\n");
    return datagram;
}

// The datagram is taken by value because the parser wants a writable buffer, and so a caller's
// bytes are left alone.
aud_error_t Apply(db_browse_sap_t *sap, QByteArray datagram)
{
    return db_browse_sap_parse(sap, reinterpret_cast<uint8_t *>(datagram.data()), static_cast<size_t>(datagram.size()));
}

} // namespace

void TestDanteDiscoveryBrowse::aes67Streams()
{
    // The browse is never started here. Datagrams go straight to the parser and no socket is
    // opened.
    Browse b(DB_TYPE_AES67);
    db_browse_sap_t *sap = db_browse_get_sap(b.browse);
    QCOMPARE(Apply(sap, Announcement(2, "10.0.0.1")), AUD_SUCCESS);
    // Repeating an announcement with the same hash reports no change, so the list still has one
    // entry.
    QCOMPARE(Apply(sap, Announcement(2, "10.0.0.1")), AUD_SUCCESS);
    QCOMPARE(g_changes, QStringList({"aes67 added"}));
    // Same session and origin with a new hash is a new version of the stream: it is modified in
    // place and the count stays at 1.
    QCOMPARE(Apply(sap, Announcement(4, "10.0.0.1")), AUD_SUCCESS);
    QCOMPARE(g_changes, QStringList({"aes67 added", "aes67 modified"}));
    QCOMPARE(db_browse_get_aes67_node_count(sap), 1u);
    QCOMPARE(Apply(sap, Announcement(4, "10.0.0.2")), AUD_SUCCESS); // same session, other origin
    QCOMPARE(db_browse_get_aes67_node_count(sap), 2u);
    g_changes.clear();
    QCOMPARE(Apply(sap, Announcement(9, "10.0.0.3", true)), AUD_SUCCESS); // unknown: nothing
    QVERIFY(g_changes.isEmpty());
    QCOMPARE(Apply(sap, Announcement(4, "10.0.0.2", true)), AUD_SUCCESS);
    QCOMPARE(g_changes, QStringList({"aes67 removed"}));
    // Four bytes cannot hold a SAP header. The datagram is refused and the stream already known is
    // kept.
    QCOMPARE(Apply(sap, QByteArray("junk")), AUD_ERR_INVALIDDATA);
    QCOMPARE(db_browse_get_aes67_node_count(sap), 1u);

    // 3599 seconds stay; 3600 go.
    g_changes.clear();
    aud_utime_t now;
    aud_utime_get_monotonic(&now);
    // This gives an age of 3594 seconds, five short of the last one allowed, so that a slow
    // machine does not push it over before the pass.
    aud_utime_t seen = {now.tv_sec - 3599 + 5, 0};
    db_browse_aes67_set_last_seen_for_test(sap, 0, &seen);
    QCOMPARE(db_browse_aes67_node_timeout_process(sap), AUD_SUCCESS);
    QCOMPARE(db_browse_get_aes67_node_count(sap), 1u);
    // The microseconds are zero, so the age is at least the full 3600 seconds by the time the pass
    // looks.
    seen.tv_sec = now.tv_sec - 3600;
    db_browse_aes67_set_last_seen_for_test(sap, 0, &seen);
    QCOMPARE(db_browse_aes67_node_timeout_process(sap), AUD_SUCCESS);
    QCOMPARE(db_browse_get_aes67_node_count(sap), 0u);
    QCOMPARE(g_changes, QStringList({"aes67 removed"}));
}

// The wall clock set an hour ahead: a stream announced a moment ago is not an
// hour old.
void TestDanteDiscoveryBrowse::aes67StreamsOutliveAWallClockStep()
{
    Browse b(DB_TYPE_AES67);
    db_browse_sap_t *sap = db_browse_get_sap(b.browse);
    QCOMPARE(Apply(sap, Announcement(2, "10.0.0.1")), AUD_SUCCESS);
    QCOMPARE(db_browse_get_aes67_node_count(sap), 1u);
    g_changes.clear();
    // The step equals the whole lifetime of a stream, so an age taken from the wall clock would
    // expire it in the next pass.
    WallClockStep stepped(3600);
    QCOMPARE(db_browse_aes67_node_timeout_process(sap), AUD_SUCCESS);
    QCOMPARE(db_browse_get_aes67_node_count(sap), 1u);
    QVERIFY(g_changes.isEmpty());
}

void TestDanteDiscoveryBrowse::aes67Refusals()
{
    Browse b(DB_TYPE_AES67);
    db_browse_sap_t *sap = db_browse_get_sap(b.browse);
    // Stopping before anything was opened is reported as shut down and does no harm to the later
    // open.
    QCOMPARE(db_browse_sap_stop(sap), AUD_ERR_SHUTDOWN);
    // An interface index the machine does not have: refused before any group is joined.
    b.config.interface_indexes[0] = 999999;
    // The open below is called directly, without the start that would otherwise copy the config,
    // so it is copied here by hand.
    b.browse->config = b.config;
    QCOMPARE(db_browse_sap_open(sap, DB_BROWSE_SAP_GROUP), AUD_ERR_NODEV);
    // The socket is created before the interface is looked up, so a failed open leaves it to the
    // caller to stop.
    QVERIFY(db_browse_sap_get_socket(sap) != AUD_SOCKET_INVALID);
    QCOMPARE(db_browse_sap_stop(sap), AUD_SUCCESS);
    QCOMPARE(db_browse_sap_get_socket(sap), AUD_SOCKET_INVALID);
    // The same through the browser's start: 37 as it is, and nothing stays open.
    QCOMPARE(b.Start(), AUD_ERR_NODEV);
    // Unlike the direct open above, a failed start cleans up after itself: the browse is not
    // started and the socket is already closed.
    QVERIFY(!b.browse->started);
    QCOMPARE(db_browse_sap_get_socket(sap), AUD_SOCKET_INVALID);
}

// Supplies main() with a core application and no GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(TestDanteDiscoveryBrowse)
#include "tst_dante_discovery_browse.moc"
