/*
 * Builds an isolated Ethernet segment for protocol tests out of veth pairs: near ends stay in the
 * test's network namespace, far ends move into a namespace made for the run. A simulated switch
 * program runs as a child process on a far end, taking JSON commands on its standard input and
 * reporting JSON events, one per line, on its standard output. Events pile up in arrival order in
 * one list, which the counting, waiting and tagged-command calls search while the Qt event loop
 * runs. The segment has to be set up before a peer can start on one of its links, and teardown
 * stops the peers before it removes links and namespace. Interface changes go through the ip tool,
 * so they need its privileges.
 */
#include "VrmpTestNetwork.h"

#include "protocol/bench/FarEndSocket.h"
#include "support/RootTests.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <poll.h>

#include <atomic>
#include <chrono>

#ifndef MESHLOOK_SIM_SWITCH_PATH
#define MESHLOOK_SIM_SWITCH_PATH ""
#endif

namespace {

constexpr int kIpTimeoutMs = 10000;
// Room for the largest frame (1600-byte payload and header) with margin.
const QString kMtu = QStringLiteral("1700");

// Shared by every network in the process, so two networks alive at once, or one set up twice, do
// not get the same namespace or interface names.
std::atomic<int> g_nextLink{0};

// A local experimental EtherType: neither the link's capture nor the simulated switch
// takes it.
constexpr quint16 kProbeEtherType = 0x88b5;
// How long the near end is waited for each probe.
constexpr int kProbeWaitMs = 20;
constexpr int kCarriedWaitMs = 10000;

// Looks along PATH first, then in the sbin directories, which an ordinary user's PATH often leaves
// out. The result is empty when ip is in neither place.
QString IpProgram()
{
    const QString found = QStandardPaths::findExecutable(QStringLiteral("ip"));
    if (!found.isEmpty())
        return found;
    return QStandardPaths::findExecutable(QStringLiteral("ip"), {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")});
}

// Reads the state letter from /proc; a stat file that cannot be opened counts as a process that is
// gone.
bool ProcessAlive(qint64 pid)
{
    // A killed run stays a zombie until reaped; it is gone all the same.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    // The program name stands in parentheses and may itself hold spaces or parentheses, so the
    // last one is the reliable mark. In "812 (a) b) Z 1" the state is two characters after it. A
    // line without one counts as alive, so nothing gets deleted on a doubtful reading.
    const int close = line.lastIndexOf(')');
    return close < 0 || line.mid(close + 2, 1) != "Z";
}

} // namespace

// --- SimSwitchProcess ---

SimSwitchProcess::SimSwitchProcess(QObject *parent) : QObject(parent)
{
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &SimSwitchProcess::ReadOutput);
    connect(&m_process, &QProcess::readyReadStandardError, this,
            [this] { m_stderr.append(m_process.readAllStandardError()); });
}

SimSwitchProcess::~SimSwitchProcess()
{
    Stop();
}

// Blocks until the program reports "ready" or ends. The timeout applies to the launch and again to
// the ready event, so a call can take about twice as long. The error pointer must not be null, as
// the failure paths write through it.
bool SimSwitchProcess::Start(const QString &program, const QStringList &arguments, int timeoutMs, QString *error)
{
    m_process.start(program, arguments);
    if (!m_process.waitForStarted(timeoutMs)) {
        *error = QStringLiteral("cannot start %1: %2").arg(program, m_process.errorString());
        return false;
    }
    // The wait runs the event loop, which is what lets ReadOutput fill the event list meanwhile.
    // Checking the process state too ends the wait early when the program exits.
    const bool ready = QTest::qWaitFor(
        [this] { return Count([](const QJsonObject &e) { return e.value(QStringLiteral("event")) == QLatin1String("ready"); }) > 0
                        || m_process.state() != QProcess::Running; },
        timeoutMs);
    // The wait also succeeds when the process has died, so its state is tested again here.
    if (!ready || m_process.state() != QProcess::Running) {
        // Fetches error output whose signal has not been delivered yet, so that the message can
        // include it.
        m_stderr.append(m_process.readAllStandardError());
        *error = QStringLiteral("the simulated switch did not start: %1").arg(StandardError().trimmed());
        Stop();
        return false;
    }
    return true;
}

// Can be called repeatedly, since a stopped process returns at once. Otherwise it may block for
// about four seconds: two for a voluntary exit and two after the kill.
void SimSwitchProcess::Stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // End of input is the peer's signal to quit; kill only when it does not.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(2000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

void SimSwitchProcess::Send(const QJsonObject &command)
{
    // Compact JSON holds no raw line breaks, so the one newline added here marks the end of the
    // command.
    m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
}

// Sends the command under a fresh tag and waits for the first later event carrying the same tag.
// The result is an empty object if the time runs out or the process ends without answering.
QJsonObject SimSwitchProcess::Command(QJsonObject command, int timeoutMs)
{
    const QString tag = QStringLiteral("t%1").arg(m_nextTag++);
    command.insert(QStringLiteral("tag"), tag);
    // Taken before sending, so that only events from this point on are searched. An index stays
    // valid while the list grows during the wait.
    const int start = m_events.size();
    Send(command);
    QJsonObject answer;
    (void)QTest::qWaitFor(
        [&] {
            for (int i = start; i < m_events.size(); ++i) {
                if (m_events.at(i).value(QStringLiteral("tag")) == tag) {
                    answer = m_events.at(i);
                    return true;
                }
            }
            // Tested after the search, so an answer that arrived just before the program exited is
            // still returned.
            return m_process.state() != QProcess::Running;
        },
        timeoutMs);
    return answer;
}

// True only if the tagged answer is an "ack"; the empty object from a timeout has no event name
// and gives false.
bool SimSwitchProcess::Sync(int timeoutMs)
{
    return Command({{QStringLiteral("cmd"), QStringLiteral("list")}}, timeoutMs).value(QStringLiteral("event"))
        == QLatin1String("ack");
}

// Counts over all events received since this object was made, not since the previous call.
int SimSwitchProcess::Count(const Match &match) const
{
    int n = 0;
    for (const QJsonObject &e : m_events) {
        if (match(e))
            ++n;
    }
    return n;
}

// The count is a total, not an increase. To wait for one more event after Count gave 3, pass 4;
// passing 1 would return at once.
bool SimSwitchProcess::WaitFor(const Match &match, int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return Count(match) >= count; }, timeoutMs);
}

SimSwitchProcess::Match SimSwitchProcess::Request(int operation, int kind)
{
    return [operation, kind](const QJsonObject &e) {
        // The default of -1 keeps a missing or non-numeric field from passing as operation or kind
        // 0.
        return e.value(QStringLiteral("event")) == QLatin1String("request")
            && e.value(QStringLiteral("operation")).toInt(-1) == operation && e.value(QStringLiteral("kind")).toInt(-1) == kind;
    };
}

SimSwitchProcess::Match SimSwitchProcess::Sent(const QString &what)
{
    return [what](const QJsonObject &e) {
        return e.value(QStringLiteral("event")) == QLatin1String("sent") && e.value(QStringLiteral("what")) == what;
    };
}

// Output arrives in arbitrary pieces, so complete lines are cut off the buffer and an unfinished
// one stays for the next call. With "{..}\n{.." one event is taken and the last three characters
// wait.
void SimSwitchProcess::ReadOutput()
{
    m_buffer.append(m_process.readAllStandardOutput());
    int eol;
    while ((eol = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(eol);
        m_buffer.remove(0, eol + 1);
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        // Lines that are not a JSON object are dropped without ending the loop.
        if (!doc.isObject())
            continue;
        // Stored before the signal goes out, so a slot that calls Count already sees this event.
        m_events.append(doc.object());
        emit eventReceived(doc.object());
    }
}

// --- VrmpTestNetwork ---

VrmpTestNetwork::VrmpTestNetwork() = default;

VrmpTestNetwork::~VrmpTestNetwork()
{
    TearDown();
}

// The environment variable takes precedence over the path fixed at build time.
QString VrmpTestNetwork::PeerProgram()
{
    const QString fromEnv = qEnvironmentVariable("MESHLOOK_SIM_SWITCH");
    if (!fromEnv.isEmpty())
        return fromEnv;
    return QStringLiteral(MESHLOOK_SIM_SWITCH_PATH);
}

// Puts the low 24 bits of the process id between the tag and the number, so concurrent test runs
// get different addresses. For process 70000 (0x011170), tag 0x6e and number 3 the result is
// 02:6e:01:11:70:03.
QByteArray VrmpTestNetwork::UniqueMac(quint8 tag, quint8 n)
{
    const quint32 pid = static_cast<quint32>(QCoreApplication::applicationPid());
    QByteArray mac(6, '\0');
    // Marks the address as locally administered and unicast, so it cannot equal a
    // manufacturer-assigned one.
    mac[0] = 0x02;
    mac[1] = static_cast<char>(tag);
    mac[2] = static_cast<char>((pid >> 16) & 0xFF);
    mac[3] = static_cast<char>((pid >> 8) & 0xFF);
    mac[4] = static_cast<char>(pid & 0xFF);
    mac[5] = static_cast<char>(n);
    return mac;
}

QString VrmpTestNetwork::MacText(const QByteArray &mac)
{
    return QString::fromLatin1(mac.toHex(':'));
}

// Runs ip to completion and succeeds only on a normal exit with code 0. The error pointer may be
// null here, for callers that tolerate failure.
bool VrmpTestNetwork::RunIp(const QStringList &arguments, QString *error)
{
    const QString ip = IpProgram();
    if (ip.isEmpty()) {
        if (error)
            *error = QStringLiteral("the ip tool (iproute2) is not installed");
        return false;
    }
    QProcess process;
    process.start(ip, arguments);
    const bool finished = process.waitForStarted(kIpTimeoutMs) && process.waitForFinished(kIpTimeoutMs);
    // Also reached when the program could not be started. Killing an overdue run and waiting for
    // it keeps it from changing interfaces after this call has returned.
    if (!finished) {
        process.kill();
        process.waitForFinished(1000);
    }
    if (!finished || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (error) {
            *error = QStringLiteral("ip %1: %2").arg(arguments.join(QLatin1Char(' ')),
                                                     QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
        }
        return false;
    }
    return true;
}

void VrmpTestNetwork::SweepStale()
{
    // Runs killed before their teardown leave namespaces and links behind;
    // those whose process is gone are removed, others belong to live runs.
    const QString ip = IpProgram();
    if (ip.isEmpty())
        return;
    QProcess list;
    list.start(ip, {QStringLiteral("netns"), QStringLiteral("list")});
    if (list.waitForFinished(kIpTimeoutMs)) {
        // Not anchored at the end, because ip may append an id to the name. From "mlkt812-0 (id:
        // 3)" the process id is 812 and only "mlkt812-0" is passed on for deletion.
        static const QRegularExpression nsName(QStringLiteral("^mlkt(\\d+)-\\d+"));
        for (const QString &line : QString::fromLocal8Bit(list.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = nsName.match(line.trimmed());
            if (m.hasMatch() && !ProcessAlive(m.captured(1).toLongLong()))
                RunIp({QStringLiteral("netns"), QStringLiteral("del"), m.captured(0)});
        }
    }
    const QDir net(QStringLiteral("/sys/class/net"));
    // Matches near ends only, since deleting one end of a veth pair takes the other with it.
    static const QRegularExpression linkName(QStringLiteral("^mn(\\d+)x\\d+$"));
    for (const QString &name : net.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        const QRegularExpressionMatch m = linkName.match(name);
        if (m.hasMatch() && !ProcessAlive(m.captured(1).toLongLong()))
            RunIp({QStringLiteral("link"), QStringLiteral("del"), name});
    }
}

// Wraps SetUpSegment so that a failure is also handed to RootTests along with its reason. whyNot
// must not be null.
bool VrmpTestNetwork::SetUp(QString *whyNot, int links)
{
    if (SetUpSegment(whyNot, links))
        return true;
    RootTests::FailIfRequired(*whyNot, __FILE__, __LINE__);
    return false;
}

bool VrmpTestNetwork::SetUpSegment(QString *whyNot, int links)
{
    // Starting from a clean state lets the same object be set up again.
    TearDown();
    if (PeerProgram().isEmpty() || !QFileInfo(PeerProgram()).isExecutable()) {
        *whyNot = QStringLiteral("the simulated switch program is missing: \"%1\"").arg(PeerProgram());
        return false;
    }
    if (IpProgram().isEmpty()) {
        *whyNot = QStringLiteral("the ip tool (iproute2) is not installed");
        return false;
    }
    SweepStale();

    const qint64 pid = QCoreApplication::applicationPid();
    // Reserves a block of numbers in one atomic step. If the counter stands at 4 and two links are
    // wanted, the namespace ends in -4, the links are 4 and 5, and the next network starts at 6.
    const int first = g_nextLink.fetch_add(links);
    m_namespace = QStringLiteral("mlkt%1-%2").arg(pid).arg(first);
    QString error;
    if (!RunIp({QStringLiteral("netns"), QStringLiteral("add"), m_namespace}, &error)) {
        *whyNot = QStringLiteral("network namespaces are not available here (needs root or CAP_NET_ADMIN): %1").arg(error);
        return false;
    }
    // Set only after ip succeeded, so TearDown does not try to delete a namespace this object did
    // not create.
    m_namespaceMade = true;

    for (int i = 0; i < links; ++i) {
        const int n = first + i;
        Link link;
        // Interface names are limited to 15 characters.
        link.near = QStringLiteral("mn%1x%2").arg(pid).arg(n);
        // With a seven-digit process id the prefix, the id and the "x" take 10 characters, leaving
        // five for the link number.
        link.far = QStringLiteral("mf%1x%2").arg(pid).arg(n);
        link.nearMac = UniqueMac(0x6e, static_cast<quint8>(n));
        link.farMac = UniqueMac(0x66, static_cast<quint8>(n));
        const bool made = RunIp({QStringLiteral("link"), QStringLiteral("add"), link.near, QStringLiteral("address"),
                                 MacText(link.nearMac), QStringLiteral("mtu"), kMtu, QStringLiteral("type"),
                                 QStringLiteral("veth"), QStringLiteral("peer"), QStringLiteral("name"), link.far,
                                 QStringLiteral("address"), MacText(link.farMac), QStringLiteral("mtu"), kMtu},
                                &error);
        if (!made) {
            *whyNot = QStringLiteral("cannot create a veth pair: %1").arg(error);
            TearDown();
            return false;
        }
        // Recorded before the remaining steps, so that TearDown removes this pair if one of them
        // fails. WaitUntilCarried below also looks it up by index.
        m_links.append(link);
        // No IPv6 link-local address: the system reopens its capture whenever the
        // computer's addresses change, and a test must not cause that by itself.
        RunIp({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("dev"), link.near, QStringLiteral("addrgenmode"),
               QStringLiteral("none")});
        if (!RunIp({QStringLiteral("link"), QStringLiteral("set"), link.far, QStringLiteral("netns"), m_namespace}, &error)) {
            *whyNot = QStringLiteral("cannot move a veth end into the namespace: %1").arg(error);
            TearDown();
            return false;
        }
        // Moving an interface resets its address generation, so this comes after.
        RunIp({QStringLiteral("-n"), m_namespace, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("dev"),
               link.far, QStringLiteral("addrgenmode"), QStringLiteral("none")});
        if (!RunIp({QStringLiteral("-n"), m_namespace, QStringLiteral("link"), QStringLiteral("set"), link.far,
                       QStringLiteral("up")},
                      &error)
            || !RunIp({QStringLiteral("link"), QStringLiteral("set"), link.near, QStringLiteral("up")}, &error)) {
            *whyNot = QStringLiteral("cannot set up the veth pair: %1").arg(error);
            TearDown();
            return false;
        }
        // An interface set up may not pass frames immediately, so the link counts as ready only
        // once a frame has crossed it.
        if (!WaitUntilCarried(i, kCarriedWaitMs, &error)) {
            *whyNot = error;
            TearDown();
            return false;
        }
    }
    return true;
}

// Taking the link down returns as soon as ip has finished; bringing it up also waits until a frame
// gets through.
bool VrmpTestNetwork::SetNearUp(int link, bool up, QString *error)
{
    if (link < 0 || link >= m_links.size()) {
        *error = QStringLiteral("no link %1").arg(link);
        return false;
    }
    return RunIp({QStringLiteral("link"), QStringLiteral("set"), m_links.at(link).near,
                  up ? QStringLiteral("up") : QStringLiteral("down")},
                 error)
        && (!up || WaitUntilCarried(link, kCarriedWaitMs, error));
}

// Sends a probe from the far end again and again until the near end receives it or the time is up.
// The near end must be in the current namespace. The error is written only on failure.
bool VrmpTestNetwork::WaitUntilCarried(int link, int timeoutMs, QString *error)
{
    if (link < 0 || link >= m_links.size()) {
        *error = QStringLiteral("no link %1").arg(link);
        return false;
    }
    const Link &l = m_links.at(link);
    const int nearFd = FarEnd::OpenPacketSocket(l.near, kProbeEtherType);
    const int farFd = FarEnd::OpenPacketSocketIn(m_namespace, l.far, 0);
    bool carried = false;
    if (nearFd >= 0 && farFd >= 0) {
        // Broadcast destination, the far end's address as source, the two-byte type with the high
        // byte first, and a payload padded to 46 bytes: 60 in all, the smallest Ethernet frame
        // without its checksum.
        QByteArray probe = QByteArray::fromHex("ffffffffffff") + l.farMac;
        probe.append(char(kProbeEtherType >> 8)).append(char(kProbeEtherType & 0xff));
        probe.append(QByteArray("meshlook link probe").leftJustified(46, '\0'));
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        char frame[2048];
        while (!carried && std::chrono::steady_clock::now() < until) {
            // Refused while the far end's carrier is not back yet: the wait below paces the tries.
            (void)send(farFd, probe.constData(), size_t(probe.size()), 0);
            pollfd pfd{nearFd, POLLIN, 0};
            // Reads whatever is waiting until the near end has been quiet for 20 ms; then the
            // outer loop sends the next probe.
            while (!carried && poll(&pfd, 1, kProbeWaitMs) > 0) {
                // The interface's going down is reported here once, as an error.
                const ssize_t n = recv(nearFd, frame, sizeof frame, MSG_DONTWAIT);
                // Only an exact copy of the probe counts. A failed receive gives -1, which matches
                // no size, and the loop simply goes on.
                carried = n == probe.size() && QByteArray(frame, int(n)) == probe;
            }
        }
    }
    if (nearFd >= 0)
        close(nearFd);
    if (farFd >= 0)
        close(farFd);
    if (!carried)
        *error = nearFd < 0 || farFd < 0 ? QStringLiteral("cannot open packet sockets on the veth pair %1").arg(l.near)
                                         : QStringLiteral("the veth pair %1 carried no frame within %2 ms").arg(l.near).arg(timeoutMs);
    return carried;
}

// Runs the switch program on the far end of the given link and waits until it is ready. The
// network keeps ownership: the returned pointer is valid until PullLink or TearDown empties the
// list of peers. On failure the result is null and the error pointer may be null too.
SimSwitchProcess *VrmpTestNetwork::StartPeer(const QStringList &arguments, int link, QString *error)
{
    QString why;
    if (link < 0 || link >= m_links.size()) {
        why = QStringLiteral("no link %1").arg(link);
    } else {
        auto peer = std::make_unique<SimSwitchProcess>();
        // ip netns exec replaces itself with the program, so the pipes and the kill in
        // SimSwitchProcess reach the switch directly.
        QStringList args{QStringLiteral("netns"), QStringLiteral("exec"), m_namespace, PeerProgram(),
                         QStringLiteral("--interface"), m_links.at(link).far};
        args += arguments;
        if (peer->Start(IpProgram(), args, 10000, &why)) {
            m_peers.push_back(std::move(peer));
            return m_peers.back().get();
        }
    }
    if (error)
        *error = why;
    return nullptr;
}

// Deletes the pair as if the cable and adapter were removed. The holder names the namespace where
// the near end now lives; empty means the current one. The link's entry stays in the list, so its
// index remains valid and PlugLink can rebuild it.
bool VrmpTestNetwork::PullLink(int link, const QString &holder, QString *error)
{
    if (link < 0 || link >= m_links.size()) {
        *error = QStringLiteral("no link %1").arg(link);
        return false;
    }
    // Stops the peers on every link, not just this one, so pointers obtained from StartPeer are
    // invalid afterwards.
    for (auto &peer : m_peers)
        peer->Stop();
    m_peers.clear();
    QStringList args;
    if (!holder.isEmpty())
        args << QStringLiteral("-n") << holder;
    args << QStringLiteral("link") << QStringLiteral("del") << m_links.at(link).near;
    return RunIp(args, error);
}

// Recreates a pulled pair with the same names and addresses, so it looks like the same adapter
// returning. Peers are not restarted; call StartPeer again for that.
bool VrmpTestNetwork::PlugLink(int link, const QString &holder, QString *error)
{
    if (link < 0 || link >= m_links.size()) {
        *error = QStringLiteral("no link %1").arg(link);
        return false;
    }
    const Link &l = m_links.at(link);
    // Prefixes the ip arguments with the holder's namespace, for the steps that come after the
    // near end has moved there.
    auto inHolder = [&holder](QStringList args) {
        if (!holder.isEmpty())
            args = QStringList{QStringLiteral("-n"), holder} + args;
        return args;
    };
    const QString ns = m_namespace;
    // Each step runs only if the one before succeeded. Both ends are made here and then moved, and
    // address generation is switched off after each move but before the end goes up. The frame
    // check is left out with a holder, because it opens the near end in the current namespace.
    return RunIp({QStringLiteral("link"), QStringLiteral("add"), l.near, QStringLiteral("address"), MacText(l.nearMac),
                  QStringLiteral("mtu"), kMtu, QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"),
                  QStringLiteral("name"), l.far, QStringLiteral("address"), MacText(l.farMac), QStringLiteral("mtu"),
                  kMtu},
                 error)
        && RunIp({QStringLiteral("link"), QStringLiteral("set"), l.far, QStringLiteral("netns"), ns}, error)
        && RunIp({QStringLiteral("-n"), ns, QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("dev"), l.far,
                  QStringLiteral("addrgenmode"), QStringLiteral("none")},
                 error)
        && RunIp({QStringLiteral("-n"), ns, QStringLiteral("link"), QStringLiteral("set"), l.far, QStringLiteral("up")},
                 error)
        && (holder.isEmpty()
            || RunIp({QStringLiteral("link"), QStringLiteral("set"), l.near, QStringLiteral("netns"), holder}, error))
        && RunIp(inHolder({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("dev"), l.near,
                           QStringLiteral("addrgenmode"), QStringLiteral("none")}),
                 error)
        && RunIp(inHolder({QStringLiteral("link"), QStringLiteral("set"), l.near, QStringLiteral("up")}), error)
        && (!holder.isEmpty() || WaitUntilCarried(link, kCarriedWaitMs, error));
}

// Also serves as cleanup after a partial setup and may run twice: the cleared lists and flag leave
// nothing for the second call. Errors from ip are ignored, since a pulled link is already gone.
void VrmpTestNetwork::TearDown()
{
    // Peers go first because they are running on the far ends and inside the namespace removed
    // below.
    for (auto &peer : m_peers)
        peer->Stop();
    m_peers.clear();
    // Deleting the near end removes its far end too, wherever it is.
    for (const Link &link : qAsConst(m_links))
        RunIp({QStringLiteral("link"), QStringLiteral("del"), link.near});
    m_links.clear();
    if (m_namespaceMade)
        RunIp({QStringLiteral("netns"), QStringLiteral("del"), m_namespace});
    m_namespaceMade = false;
}
