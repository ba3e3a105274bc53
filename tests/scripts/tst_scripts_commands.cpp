// The user's commands in scripts/: scripts/meshlook and scripts/sim-switches.sh, and
// what every script there (and .ci/run) says when asked for help.
//
// Each case runs a copy of the real script in a scratch tree whose install step and
// build tools (install-deps.sh, cmake, ctest, nproc) are stand-ins that only write
// down how they were called, so nothing is installed or built. The simulated switches
// are the real ones (vrmp_sim_switch from this build): the stand-in cmake links the
// built program where a build would have put it. The switch cases need root; the
// whole process then runs in a network namespace and a mount namespace of its own,
// with a fresh /run, so the script's interfaces, namespaces and state never reach
// the machine's and the interfaces "here" are the ones the script added.

#include "support/RootTests.h"

#include <QtTest>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/if_ether.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

QString g_noNamespaceReason;

void enterPrivateNamespace()
{
    if (geteuid() != 0) {
        g_noNamespaceReason = QStringLiteral("the simulated switches need root");
        return;
    }
    if (unshare(CLONE_NEWNET | CLONE_NEWNS) != 0) {
        g_noNamespaceReason = QStringLiteral("unshare: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
        || mount("tmpfs", "/run", "tmpfs", 0, "mode=755") != 0) {
        g_noNamespaceReason = QStringLiteral("a private /run: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
}

QString ipProgram()
{
    for (const char *candidate : {"/usr/sbin/ip", "/sbin/ip", "/usr/bin/ip", "/bin/ip"}) {
        if (access(candidate, X_OK) == 0)
            return QString::fromLatin1(candidate);
    }
    return QString();
}

// Generous: a script that hangs fails here, a loaded machine does not.
constexpr int kScriptTimeoutMs = 120000;

struct Run
{
    int exitCode = -1;
    QString out;
    QString err;
};

Run runProgram(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
               const QString &workingDirectory = QString())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!workingDirectory.isEmpty())
        process.setWorkingDirectory(workingDirectory);
    process.start(program, arguments);
    Run run;
    if (!process.waitForStarted(kScriptTimeoutMs) || !process.waitForFinished(kScriptTimeoutMs)) {
        process.kill();
        process.waitForFinished();
        run.err = QStringLiteral("did not finish: %1 %2").arg(program, arguments.join(QLatin1Char(' ')));
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

QStringList ip(const QStringList &arguments)
{
    const Run run = runProgram(ipProgram(), arguments, QProcessEnvironment::systemEnvironment());
    return run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The interface names of "ip -o link" lines, without their "@peer" part.
QStringList linkNames(const QStringList &lines)
{
    QStringList names;
    static const QRegularExpression name(QStringLiteral("^\\d+:\\s+([^:@\\s]+)"));
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = name.match(line);
        if (match.hasMatch())
            names << match.captured(1);
    }
    names.sort();
    return names;
}

QString linkMac(const QString &interface)
{
    const QStringList lines = ip({QStringLiteral("-o"), QStringLiteral("link"), QStringLiteral("show"), interface});
    static const QRegularExpression mac(QStringLiteral("link/ether\\s+([0-9a-f:]{17})"));
    const QRegularExpressionMatch match = mac.match(lines.value(0));
    return match.hasMatch() ? match.captured(1) : QString();
}

QStringList namespaces()
{
    QStringList names;
    for (const QString &line : ip({QStringLiteral("netns"), QStringLiteral("list")}))
        names << line.section(QLatin1Char(' '), 0, 0);
    names.sort();
    return names;
}

QStringList simStateFolders()
{
    return QDir(QStringLiteral("/run")).entryList({QStringLiteral("meshlook-sim*")}, QDir::AllEntries | QDir::System);
}

bool writeFile(const QString &path, const QByteArray &text, bool executable)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size())
        return false;
    file.close();
    if (executable)
        return file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                                   | QFileDevice::ExeOther);
    return true;
}

// A raw socket on one interface, for frames in both directions.
class RawLink
{
public:
    ~RawLink()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Open(const QString &interface)
    {
        const int index = static_cast<int>(if_nametoindex(interface.toLocal8Bit().constData()));
        m_fd = socket(AF_PACKET, SOCK_RAW | SOCK_CLOEXEC, htons(ETH_P_ALL));
        if (index == 0 || m_fd < 0)
            return false;
        sockaddr_ll address{};
        address.sll_family = AF_PACKET;
        address.sll_protocol = htons(ETH_P_ALL);
        address.sll_ifindex = index;
        return bind(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    // The next frame that came in (not one sent here), or empty once the time is up.
    QByteArray Read(QDeadlineTimer deadline)
    {
        char buffer[9216];
        while (!deadline.hasExpired()) {
            pollfd poller{m_fd, POLLIN, 0};
            if (poll(&poller, 1, static_cast<int>(qMax<qint64>(1, deadline.remainingTime()))) <= 0)
                continue;
            sockaddr_ll from{};
            socklen_t length = sizeof from;
            const ssize_t n = recvfrom(m_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr *>(&from), &length);
            if (n > 0 && from.sll_pkttype != PACKET_OUTGOING)
                return QByteArray(buffer, static_cast<int>(n));
        }
        return QByteArray();
    }
    bool Send(const QByteArray &frame)
    {
        return ::send(m_fd, frame.constData(), static_cast<size_t>(frame.size()), 0) == frame.size();
    }

private:
    int m_fd = -1;
};

const QByteArray kReplyGroup = QByteArray::fromHex("034b7c00e813");
const QByteArray kRequestGroup = QByteArray::fromHex("034b7c00e812");

} // namespace

class TestScriptsCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void runNeedsDisplayBeforeAnything_data();
    void runNeedsDisplayBeforeAnything();
    void jobsLimitBothCommands_data();
    void jobsLimitBothCommands();
    void testRequiresRootTestsAsRoot_data();
    void testRequiresRootTestsAsRoot();

    void everyScriptAnswersHelp_data();
    void everyScriptAnswersHelp();
    void everyScriptRefusesUnknownArgumentsFirst_data();
    void everyScriptRefusesUnknownArgumentsFirst();
    void runStartsTheProgramOnlyWithASnapshotFile_data();
    void runStartsTheProgramOnlyWithASnapshotFile();
    void testPassesCtestOptionsOn();

    void simSwitchesUpAndDown();
    void simSwitchesOfTwoUsers();
    void simSwitchesFailedStartLeavesNothing();
    void simSwitchesBuildAsTheTreesOwner();

private:
    // A scratch tree with copies of the scripts and the stand-in tools.
    bool makeTree();
    QProcessEnvironment environment() const;
    Run meshlook(const QStringList &arguments, const QProcessEnvironment &environment) const;
    Run sim(const QString &user, const QStringList &arguments, QProcessEnvironment env = {}) const;
    QStringList calls() const;
    static QString whyNoSwitches();
    // Puts the real script (below the top of the tree) in place of its copy or stand-in.
    bool placeRealScript(const QString &script) const;

    std::unique_ptr<QTemporaryDir> m_tree;
    QStringList m_simUsers;
};

void TestScriptsCommands::init()
{
    m_tree = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tree->isValid());
    QVERIFY(makeTree());
}

void TestScriptsCommands::cleanup()
{
    // Whatever a failed case left up comes down with it.
    if (!m_tree)
        return;
    for (const QString &user : qAsConst(m_simUsers))
        sim(user, {QStringLiteral("down")});
    m_simUsers.clear();
    m_tree.reset();
}

bool TestScriptsCommands::makeTree()
{
    const QString root = m_tree->path();
    const QString scripts = root + QStringLiteral("/scripts");
    const QString tools = root + QStringLiteral("/tools");
    if (!QDir().mkpath(scripts) || !QDir().mkpath(tools))
        return false;
    for (const char *name : {"meshlook", "sim-switches.sh"}) {
        QFile source(QStringLiteral(MESHLOOK_SOURCE_DIR "/scripts/") + QLatin1String(name));
        const QString copy = scripts + QLatin1Char('/') + QLatin1String(name);
        if (!source.open(QIODevice::ReadOnly) || !writeFile(copy, source.readAll(), true))
            return false;
    }
    // Every stand-in writes one line: its name and its arguments.
    const QByteArray log = "printf '%s\\n' \"$(basename \"$0\") $*\" >>\"$STAND_IN_LOG\"\n";
    // ...and who ran it, so a build keeps the files of the tree's owner.
    const QByteArray who = "id -un >>\"$STAND_IN_LOG.users\"\n";
    const QByteArray cmake = "#!/usr/bin/env bash\n" + log + who +
        // A configure leaves a cache; the simulated switch's build links the real one.
        "args=(\"$@\")\n"
        "for ((i = 0; i < ${#args[@]}; i++)); do\n"
        "  case \"${args[i]}\" in\n"
        "  -B) mkdir -p \"${args[i+1]}\" && touch \"${args[i+1]}/CMakeCache.txt\" ;;\n"
        "  --build) build=${args[i+1]} ;;\n"
        "  vrmp_sim_switch) mkdir -p \"$build/bin\" && ln -sf \"$REAL_SIM_SWITCH\" \"$build/bin/vrmp_sim_switch\" ;;\n"
        "  esac\n"
        "done\n";
    return writeFile(scripts + QStringLiteral("/install-deps.sh"), "#!/usr/bin/env bash\n" + log, true)
        && writeFile(tools + QStringLiteral("/cmake"), cmake, true)
        && writeFile(tools + QStringLiteral("/ctest"),
                     "#!/usr/bin/env bash\n" + log
                         + "printf 'MESHLOOK_REQUIRE_ROOT_TESTS=%s\\n' \"${MESHLOOK_REQUIRE_ROOT_TESTS-unset}\" >>\"$STAND_IN_LOG\"\n",
                     true)
        && writeFile(tools + QStringLiteral("/nproc"), "#!/usr/bin/env bash\necho 7\n", true)
        // Every package reads as missing, so an install would call apt-get.
        && writeFile(tools + QStringLiteral("/dpkg-query"), "#!/usr/bin/env bash\n" + log + "exit 1\n", true)
        && writeFile(tools + QStringLiteral("/apt-get"), "#!/usr/bin/env bash\n" + log, true)
        && writeFile(tools + QStringLiteral("/sudo"), "#!/usr/bin/env bash\n" + log, true);
}

QProcessEnvironment TestScriptsCommands::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "MESHLOOK_JOBS", "SUDO_USER",
                             "MESHLOOK_SIM_SWITCH", "MESHLOOK_REQUIRE_ROOT_TESTS"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("PATH"), m_tree->path() + QStringLiteral("/tools:") + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("STAND_IN_LOG"), m_tree->path() + QStringLiteral("/calls.log"));
    env.insert(QStringLiteral("REAL_SIM_SWITCH"), QStringLiteral(MESHLOOK_SIM_SWITCH_PATH));
    return env;
}

Run TestScriptsCommands::meshlook(const QStringList &arguments, const QProcessEnvironment &env) const
{
    return runProgram(m_tree->path() + QStringLiteral("/scripts/meshlook"), arguments, env);
}

Run TestScriptsCommands::sim(const QString &user, const QStringList &arguments, QProcessEnvironment env) const
{
    if (env.isEmpty())
        env = environment();
    env.insert(QStringLiteral("SUDO_USER"), user);
    return runProgram(m_tree->path() + QStringLiteral("/scripts/sim-switches.sh"), arguments, env);
}

QStringList TestScriptsCommands::calls() const
{
    QFile file(m_tree->path() + QStringLiteral("/calls.log"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString TestScriptsCommands::whyNoSwitches()
{
    if (!g_noNamespaceReason.isEmpty())
        return g_noNamespaceReason;
    if (ipProgram().isEmpty())
        return QStringLiteral("the ip tool is missing");
    return QString();
}

void TestScriptsCommands::runNeedsDisplayBeforeAnything_data()
{
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("starts");

    QTest::newRow("nothing set") << QString() << QString() << false;
    QTest::newRow("empty DISPLAY") << QStringLiteral("DISPLAY") << QString() << false;
    QTest::newRow("DISPLAY") << QStringLiteral("DISPLAY") << QStringLiteral(":0") << true;
    QTest::newRow("WAYLAND_DISPLAY") << QStringLiteral("WAYLAND_DISPLAY") << QStringLiteral("wayland-0") << true;
    QTest::newRow("offscreen platform") << QStringLiteral("QT_QPA_PLATFORM") << QStringLiteral("offscreen") << true;
    QTest::newRow("X platform, no display") << QStringLiteral("QT_QPA_PLATFORM") << QStringLiteral("xcb") << false;
}

void TestScriptsCommands::runNeedsDisplayBeforeAnything()
{
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(bool, starts);

    QProcessEnvironment env = environment();
    if (!variable.isEmpty())
        env.insert(variable, value);
    const Run run = meshlook({QStringLiteral("run")}, env);
    if (starts) {
        // The stand-in build makes no executable, so the command stops after building.
        QVERIFY2(calls().contains(QStringLiteral("install-deps.sh ")), qPrintable(calls().join(QLatin1Char('\n'))));
        QVERIFY(run.err.contains(QStringLiteral("the build produced no")));
    } else {
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(calls().isEmpty(), qPrintable(calls().join(QLatin1Char('\n'))));
        QVERIFY2(run.err.contains(QStringLiteral("DISPLAY")) && run.err.contains(QStringLiteral("WAYLAND_DISPLAY")),
                 qPrintable(run.err));
    }
}

void TestScriptsCommands::jobsLimitBothCommands_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("jobs");
    QTest::addColumn<QString>("used");

    QTest::newRow("run, one per core") << QStringLiteral("run") << QString() << QStringLiteral("7");
    QTest::newRow("run, two") << QStringLiteral("run") << QStringLiteral("2") << QStringLiteral("2");
    QTest::newRow("test, one per core") << QStringLiteral("test") << QString() << QStringLiteral("7");
    QTest::newRow("test, three") << QStringLiteral("test") << QStringLiteral("3") << QStringLiteral("3");
    QTest::newRow("run, zero") << QStringLiteral("run") << QStringLiteral("0") << QString();
    QTest::newRow("test, not a number") << QStringLiteral("test") << QStringLiteral("2; echo") << QString();
    QTest::newRow("test, negative") << QStringLiteral("test") << QStringLiteral("-4") << QString();
}

void TestScriptsCommands::jobsLimitBothCommands()
{
    QFETCH(QString, command);
    QFETCH(QString, jobs);
    QFETCH(QString, used);

    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    if (!jobs.isEmpty())
        env.insert(QStringLiteral("MESHLOOK_JOBS"), jobs);
    const Run run = meshlook({command}, env);
    const QStringList log = calls();
    const QString all = log.join(QLatin1Char('\n'));
    if (used.isEmpty()) {
        // Refused before anything is installed or built.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(log.isEmpty(), qPrintable(all));
        QVERIFY2(run.err.contains(QStringLiteral("MESHLOOK_JOBS")), qPrintable(run.err));
        return;
    }
    const QString build = m_tree->path() + (command == QLatin1String("run") ? QStringLiteral("/build")
                                                                           : QStringLiteral("/build-test"));
    QVERIFY2(log.contains(QStringLiteral("cmake --build %1 -j %2").arg(build, used)), qPrintable(all));
    if (command == QLatin1String("test"))
        QVERIFY2(log.contains(QStringLiteral("ctest --output-on-failure -j %1").arg(used)), qPrintable(all));
}

void TestScriptsCommands::testRequiresRootTestsAsRoot_data()
{
    QTest::addColumn<QString>("given"); // null: not set
    QTest::addColumn<QString>("asRoot");

    QTest::newRow("not set") << QString() << QStringLiteral("1");
    QTest::newRow("set off by hand") << QStringLiteral("0") << QStringLiteral("0");
}

// Run as root, the tests that need root must run: the script tells them so, and a
// user may still turn it off by hand. Without root nothing is required.
void TestScriptsCommands::testRequiresRootTestsAsRoot()
{
    QFETCH(QString, given);
    QFETCH(QString, asRoot);

    QProcessEnvironment env = environment();
    if (!given.isNull())
        env.insert(QStringLiteral("MESHLOOK_REQUIRE_ROOT_TESTS"), given);
    const Run run = meshlook({QStringLiteral("test")}, env);
    QCOMPARE(run.exitCode, 0);
    const QString expected = geteuid() == 0 ? asRoot : (given.isNull() ? QStringLiteral("unset") : given);
    const QStringList log = calls();
    QVERIFY2(log.contains(QStringLiteral("MESHLOOK_REQUIRE_ROOT_TESTS=") + expected), qPrintable(log.join(QLatin1Char('\n'))));
}

namespace {

// Every entry under a folder, as paths below it.
QStringList TreeEntries(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next().mid(root.size() + 1);
    entries.sort();
    return entries;
}

} // namespace

// Each command says what it does when asked, and asking does nothing else: no install,
// no build, no folder made. Every script of scripts/ is asked, so a new one is too.
void TestScriptsCommands::everyScriptAnswersHelp_data()
{
    QTest::addColumn<QString>("script"); // below the top of the tree
    QTest::addColumn<QString>("option");

    QStringList scripts{QStringLiteral(".ci/run")};
    for (const QString &name : QDir(QStringLiteral(MESHLOOK_SOURCE_DIR "/scripts")).entryList(QDir::Files))
        scripts << QStringLiteral("scripts/") + name;
    for (const QString &script : qAsConst(scripts)) {
        for (const QString &option : {QStringLiteral("--help"), QStringLiteral("-h")})
            QTest::newRow(qPrintable(script + QLatin1Char(' ') + option)) << script << option;
    }
}

void TestScriptsCommands::everyScriptAnswersHelp()
{
    QFETCH(QString, script);
    QFETCH(QString, option);

    // The real script in place of its stand-in or copy; the tools it would call log.
    const QString root = m_tree->path();
    const QString path = root + QLatin1Char('/') + script;
    QVERIFY2(placeRealScript(script), qPrintable(script));
    const QStringList before = TreeEntries(root);

    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    const Run run = runProgram(path, {option}, env);

    QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err)));
    QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
    // More than a usage line: the command, its options and what it does.
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(lines.value(0).startsWith(QStringLiteral("usage: ")), qPrintable(run.out));
    QVERIFY2(run.out.contains(script), qPrintable(run.out));
    QVERIFY2(run.out.contains(QStringLiteral("--help")), qPrintable(run.out));
    QVERIFY2(lines.size() >= 5, qPrintable(run.out));
    QVERIFY2(calls().isEmpty(), qPrintable(calls().join(QLatin1Char('\n'))));
    QCOMPARE(TreeEntries(root), before);
}

bool TestScriptsCommands::placeRealScript(const QString &script) const
{
    const QString path = m_tree->path() + QLatin1Char('/') + script;
    if (!QDir().mkpath(QFileInfo(path).path()))
        return false;
    QFile source(QStringLiteral(MESHLOOK_SOURCE_DIR "/") + script);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    QFile::remove(path);
    return writeFile(path, source.readAll(), true);
}

// An argument a command does not know is refused before anything is installed, built,
// started or removed: with its reason and the usage, exit status 2, the tree as it was.
void TestScriptsCommands::everyScriptRefusesUnknownArgumentsFirst_data()
{
    QTest::addColumn<QString>("script"); // below the top of the tree
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("said");

    QTest::newRow("fuzz.sh, an option") << QStringLiteral("scripts/fuzz.sh") << QStringList{"--bogus"}
                                        << QStringLiteral("unknown option '--bogus'");
    QTest::newRow("fuzz.sh, an option after the time")
        << QStringLiteral("scripts/fuzz.sh") << QStringList{"30", "-x"} << QStringLiteral("unknown option '-x'");
    QTest::newRow("fuzz.sh, no such target") << QStringLiteral("scripts/fuzz.sh") << QStringList{"fuzz_nowhere"}
                                             << QStringLiteral("no fuzz target 'fuzz_nowhere'");
    // The targets a loop declares are named too, and a loop's stem alone is none of them.
    QTest::newRow("fuzz.sh, no such target, the loops' targets named")
        << QStringLiteral("scripts/fuzz.sh") << QStringList{"fuzz_nowhere"}
        << QStringLiteral("fuzz_protocol_extended_<name>");
    QTest::newRow("fuzz.sh, a loop's stem alone") << QStringLiteral("scripts/fuzz.sh")
                                                  << QStringList{"fuzz_protocol_extended_"}
                                                  << QStringLiteral("no fuzz target 'fuzz_protocol_extended_'");
    QTest::newRow("fuzz.sh, no time") << QStringLiteral("scripts/fuzz.sh") << QStringList{"0"}
                                      << QStringLiteral("usage: ");
    QTest::newRow("bench.sh") << QStringLiteral("scripts/bench.sh") << QStringList{"--bogus"}
                              << QStringLiteral("takes no arguments");
    QTest::newRow("install-deps.sh") << QStringLiteral("scripts/install-deps.sh") << QStringList{"all"}
                                     << QStringLiteral("takes no arguments");
    QTest::newRow("meshlook, no command") << QStringLiteral("scripts/meshlook") << QStringList{"--bogus"}
                                          << QStringLiteral("usage: ");
    QTest::newRow("meshlook run, an option") << QStringLiteral("scripts/meshlook") << QStringList{"run", "--bogus"}
                                             << QStringLiteral("unknown option '--bogus'");
    QTest::newRow("meshlook run, no such file")
        << QStringLiteral("scripts/meshlook") << QStringList{"run", "no-such-snapshot.nms"}
        << QStringLiteral("no snapshot file 'no-such-snapshot.nms'");
    QTest::newRow("meshlook run, two files") << QStringLiteral("scripts/meshlook")
                                             << QStringList{"run", "scripts/meshlook", "scripts/meshlook"}
                                             << QStringLiteral("at most one argument");
    QTest::newRow("meshlook test, an unknown option")
        << QStringLiteral("scripts/meshlook") << QStringList{"test", "--bogus"}
        << QStringLiteral("'--bogus' is not a ctest option");
    QTest::newRow("meshlook test, a word") << QStringLiteral("scripts/meshlook") << QStringList{"test", "dante"}
                                           << QStringLiteral("'dante' is not a ctest option");
    QTest::newRow("meshlook test, an option without its value")
        << QStringLiteral("scripts/meshlook") << QStringList{"test", "-R"} << QStringLiteral("-R needs a value");
    QTest::newRow("sim-switches.sh up, two counts")
        << QStringLiteral("scripts/sim-switches.sh") << QStringList{"up", "2", "3"} << QStringLiteral("at most one");
    QTest::newRow("sim-switches.sh up, a word") << QStringLiteral("scripts/sim-switches.sh")
                                                << QStringList{"up", "many"} << QStringLiteral("must be 1 to 200");
    QTest::newRow("sim-switches.sh down, more") << QStringLiteral("scripts/sim-switches.sh")
                                                << QStringList{"down", "now"} << QStringLiteral("takes no argument");
    QTest::newRow("sim-switches.sh status, more")
        << QStringLiteral("scripts/sim-switches.sh") << QStringList{"status", "-v"} << QStringLiteral("takes no argument");
    QTest::newRow("sim-switches.sh, no command") << QStringLiteral("scripts/sim-switches.sh")
                                                 << QStringList{"start"} << QStringLiteral("usage: ");
}

void TestScriptsCommands::everyScriptRefusesUnknownArgumentsFirst()
{
    QFETCH(QString, script);
    QFETCH(QStringList, arguments);
    QFETCH(QString, said);

    QVERIFY(placeRealScript(script));
    const QString root = m_tree->path();
    if (script.endsWith(QLatin1String("fuzz.sh"))) {
        // Fuzz targets as the tree declares them: one alone, and some in a loop.
        QVERIFY(QDir(root).mkpath(QStringLiteral("tests/fuzz")));
        QVERIFY(writeFile(root + QStringLiteral("/tests/fuzz/CMakeLists.txt"),
                          "meshlook_add_fuzz_target(fuzz_app_settingini SOURCES a.cpp)\n"
                          "foreach(name reply vlan)\n"
                          "  meshlook_add_fuzz_target(fuzz_protocol_extended_${name}\n"
                          "    SOURCES extended.cpp)\n"
                          "endforeach()\n",
                          false));
    }
    const QStringList before = TreeEntries(root);
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    const Run run = runProgram(root + QLatin1Char('/') + script, arguments, env, root);
    QVERIFY2(run.exitCode == 2, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err)));
    QVERIFY2(run.err.contains(said), qPrintable(run.err));
    QVERIFY2(run.err.contains(QStringLiteral("usage: ")) || run.err.contains(QStringLiteral("there are:")),
             qPrintable(run.err));
    QVERIFY2(calls().isEmpty(), qPrintable(calls().join(QLatin1Char('\n'))));
    QCOMPARE(TreeEntries(root), before);
}

// The program takes one argument, the snapshot file it starts from (app/main.cpp hands
// it to the window, which copies it over its own snapshot): the run command starts it
// with such a file or with nothing, and asked for help prints it instead of starting.
void TestScriptsCommands::runStartsTheProgramOnlyWithASnapshotFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("starts");

    QTest::newRow("nothing") << QStringList{"run"} << true;
    QTest::newRow("a snapshot file") << QStringList{"run", "@SNAPSHOT@"} << true;
    QTest::newRow("--help") << QStringList{"run", "--help"} << false;
    QTest::newRow("-h") << QStringList{"run", "-h"} << false;
    QTest::newRow("a snapshot file, then --help") << QStringList{"run", "@SNAPSHOT@", "--help"} << false;
    QTest::newRow("test --help") << QStringList{"test", "--help"} << false;
}

void TestScriptsCommands::runStartsTheProgramOnlyWithASnapshotFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, starts);

    const QString root = m_tree->path();
    const QString snapshot = root + QStringLiteral("/show.nms");
    QVERIFY(writeFile(snapshot, "[CONNECTION]\n", false));
    arguments.replaceInStrings(QStringLiteral("@SNAPSHOT@"), snapshot);
    // Where the build puts the program: a stand-in that writes down how it was started.
    QVERIFY(QDir().mkpath(root + QStringLiteral("/build/bin")));
    QVERIFY(writeFile(root + QStringLiteral("/build/bin/Meshlook"),
                      "#!/usr/bin/env bash\nprintf '%s\\n' \"Meshlook $*\" >>\"$STAND_IN_LOG\"\n", true));
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":0"));
    const Run run = meshlook(arguments, env);
    const QStringList log = calls();
    QVERIFY2(run.exitCode == 0, qPrintable(QStringLiteral("exit %1: %2").arg(run.exitCode).arg(run.err)));
    if (!starts) {
        QVERIFY2(run.out.startsWith(QStringLiteral("usage: scripts/meshlook run [SNAPSHOT-FILE]")), qPrintable(run.out));
        QVERIFY2(log.isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
        return;
    }
    QVERIFY2(log.contains(QStringLiteral("install-deps.sh ")), qPrintable(log.join(QLatin1Char('\n'))));
    const QStringList started = log.filter(QRegularExpression(QStringLiteral("^Meshlook")));
    const QString expected = arguments.size() > 1 ? QStringLiteral("Meshlook ") + snapshot : QStringLiteral("Meshlook ");
    QCOMPARE(started, QStringList{expected});
}

// What the test command passes on reaches ctest as given, after its own options.
void TestScriptsCommands::testPassesCtestOptionsOn()
{
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("MESHLOOK_JOBS"), QStringLiteral("2"));
    const QStringList options{"-R", "dante_log", "-E", "e2e", "--repeat", "until-fail:3", "-j3", "-VV",
                              "--timeout=60", "--no-tests=error", "--output-on-failure"};
    const Run run = meshlook(QStringList{"test"} + options, env);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QStringList log = calls();
    QVERIFY2(log.contains(QStringLiteral("ctest --output-on-failure -j 2 ") + options.join(QLatin1Char(' '))),
             qPrintable(log.join(QLatin1Char('\n'))));
}

void TestScriptsCommands::simSwitchesUpAndDown()
{
    if (const QString whyNot = whyNoSwitches(); !whyNot.isEmpty())
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));
    const QString user = QStringLiteral("meshlook-test-user");
    m_simUsers << user;
    const QStringList before = linkNames(ip({QStringLiteral("-o"), QStringLiteral("link")}));

    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("MESHLOOK_JOBS"), QStringLiteral("3"));
    Run up = sim(user, {QStringLiteral("up"), QStringLiteral("3")}, env);
    QVERIFY2(up.exitCode == 0, qPrintable(up.err));
    const QString near = up.out.trimmed().section(QLatin1Char('\n'), -1);
    QVERIFY2(!near.isEmpty() && near.size() <= 15 && near != QLatin1String("mlsim0"), qPrintable(near));

    // The simulated switch is built in the run build, configured as the run command does.
    const QString root = m_tree->path();
    QStringList log = calls();
    QVERIFY2(log.contains(QStringLiteral("install-deps.sh ")), qPrintable(log.join(QLatin1Char('\n'))));
    QVERIFY2(log.contains(QStringLiteral("cmake -S %1 -B %1/build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "
                                         "-DMESHLOOK_TESTS=OFF").arg(root)),
             qPrintable(log.join(QLatin1Char('\n'))));
    QVERIFY2(log.contains(QStringLiteral("cmake --build %1/build --target vrmp_sim_switch -j 3").arg(root)),
             qPrintable(log.join(QLatin1Char('\n'))));
    QVERIFY(!QDir(root + QStringLiteral("/build-sim")).exists());

    // Here only the near end is added; the far end is in the script's namespace.
    QStringList expected = before;
    expected << near;
    expected.sort();
    QCOMPARE(linkNames(ip({QStringLiteral("-o"), QStringLiteral("link")})), expected);
    const QStringList spaces = namespaces();
    QCOMPARE(spaces.size(), 1);
    const QStringList far
        = linkNames(ip({QStringLiteral("-n"), spaces.first(), QStringLiteral("-o"), QStringLiteral("link")}));
    QCOMPARE(far.size(), 2);
    QVERIFY(far.contains(QStringLiteral("lo")));
    for (const QString &name : far)
        QVERIFY2(name.size() <= 15, qPrintable(name));
    const QString mac = linkMac(near);
    QVERIFY(!mac.isEmpty());

    // The switches answer behind the near end: a search request one of them sends
    // as another manager comes out here, and sent back in it is answered by all three.
    RawLink link;
    QVERIFY(link.Open(near));
    const QString search = QStringLiteral(R"({"cmd":"managerSearch","mac":"02:00:00:00:00:99"})");
    const Run sent = sim(user, {QStringLiteral("send"), search});
    QVERIFY2(sent.exitCode == 0, qPrintable(sent.err));
    QByteArray request;
    QDeadlineTimer deadline(30000);
    while (request.isEmpty() && !deadline.hasExpired()) {
        const QByteArray frame = link.Read(deadline);
        if (frame.left(6) == kRequestGroup)
            request = frame;
    }
    QVERIFY2(!request.isEmpty(), "no search request came out of the near end");
    QVERIFY(link.Send(request));
    QSet<QByteArray> answered;
    deadline = QDeadlineTimer(30000);
    while (answered.size() < 3 && !deadline.hasExpired()) {
        const QByteArray frame = link.Read(deadline);
        if (frame.left(6) == kReplyGroup)
            answered.insert(frame.mid(6, 6));
    }
    QCOMPARE(answered.size(), 3);

    // Nothing is left after down: no switch, namespace, interface or state (log, PID, FIFO).
    const Run down = sim(user, {QStringLiteral("down")});
    QVERIFY2(down.exitCode == 0, qPrintable(down.err));
    QCOMPARE(linkNames(ip({QStringLiteral("-o"), QStringLiteral("link")})), before);
    QCOMPARE(namespaces(), QStringList());
    QCOMPARE(simStateFolders(), QStringList());
    QCOMPARE(sim(user, {QStringLiteral("status")}).out.trimmed(), QStringLiteral("down"));

    // Up again: the build is reused (no second configure) and the near end has the
    // same name and MAC, so Meshlook finds its chosen interface again.
    QFile::remove(root + QStringLiteral("/calls.log"));
    up = sim(user, {QStringLiteral("up"), QStringLiteral("1")});
    QVERIFY2(up.exitCode == 0, qPrintable(up.err));
    QCOMPARE(up.out.trimmed().section(QLatin1Char('\n'), -1), near);
    QCOMPARE(linkMac(near), mac);
    log = calls();
    QVERIFY2(log.filter(QStringLiteral(" -B ")).isEmpty(), qPrintable(log.join(QLatin1Char('\n'))));
    QVERIFY2(!log.filter(QStringLiteral("--target vrmp_sim_switch")).isEmpty(),
             qPrintable(log.join(QLatin1Char('\n'))));
    // A second up while up is refused and changes nothing.
    QVERIFY(sim(user, {QStringLiteral("up"), QStringLiteral("2")}).exitCode != 0);
    QVERIFY(sim(user, {QStringLiteral("status")}).out.startsWith(QStringLiteral("up: interface ") + near));
    QVERIFY(sim(user, {QStringLiteral("down")}).exitCode == 0);
    QCOMPARE(namespaces(), QStringList());
    QCOMPARE(simStateFolders(), QStringList());
}

void TestScriptsCommands::simSwitchesOfTwoUsers()
{
    if (const QString whyNot = whyNoSwitches(); !whyNot.isEmpty())
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));
    const QString first = QStringLiteral("meshlook-test-first");
    const QString second = QStringLiteral("meshlook-test-second");
    m_simUsers << first << second;
    const QStringList before = linkNames(ip({QStringLiteral("-o"), QStringLiteral("link")}));

    const Run upFirst = sim(first, {QStringLiteral("up"), QStringLiteral("2")});
    QVERIFY2(upFirst.exitCode == 0, qPrintable(upFirst.err));
    const Run upSecond = sim(second, {QStringLiteral("up"), QStringLiteral("2")});
    QVERIFY2(upSecond.exitCode == 0, qPrintable(upSecond.err));
    const QString nearFirst = upFirst.out.trimmed().section(QLatin1Char('\n'), -1);
    const QString nearSecond = upSecond.out.trimmed().section(QLatin1Char('\n'), -1);
    QVERIFY(nearFirst != nearSecond);
    QCOMPARE(namespaces().size(), 2);
    QVERIFY(linkMac(nearFirst) != linkMac(nearSecond));

    // Each user's down takes only their own switches.
    QVERIFY(sim(first, {QStringLiteral("down")}).exitCode == 0);
    QStringList expected = before;
    expected << nearSecond;
    expected.sort();
    QCOMPARE(linkNames(ip({QStringLiteral("-o"), QStringLiteral("link")})), expected);
    QCOMPARE(namespaces().size(), 1);
    QVERIFY(sim(second, {QStringLiteral("status")}).out.startsWith(QStringLiteral("up: interface ") + nearSecond));
    QVERIFY(sim(second, {QStringLiteral("down")}).exitCode == 0);
    QCOMPARE(linkNames(ip({QStringLiteral("-o"), QStringLiteral("link")})), before);
    QCOMPARE(namespaces(), QStringList());
    QCOMPARE(simStateFolders(), QStringList());
}

void TestScriptsCommands::simSwitchesFailedStartLeavesNothing()
{
    if (const QString whyNot = whyNoSwitches(); !whyNot.isEmpty())
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));
    const QString user = QStringLiteral("meshlook-test-failing");
    m_simUsers << user;
    const QStringList before = linkNames(ip({QStringLiteral("-o"), QStringLiteral("link")}));
    QProcessEnvironment env = environment();
    env.insert(QStringLiteral("MESHLOOK_SIM_SWITCH"), QStringLiteral("/bin/false"));
    const Run up = sim(user, {QStringLiteral("up"), QStringLiteral("2")}, env);
    QVERIFY(up.exitCode != 0);
    QVERIFY2(up.err.contains(QStringLiteral("did not start")), qPrintable(up.err));
    QCOMPARE(linkNames(ip({QStringLiteral("-o"), QStringLiteral("link")})), before);
    QCOMPARE(namespaces(), QStringList());
    QCOMPARE(simStateFolders(), QStringList());
}

void TestScriptsCommands::simSwitchesBuildAsTheTreesOwner()
{
    if (const QString whyNot = whyNoSwitches(); !whyNot.isEmpty())
        MESHLOOK_SKIP_NEEDS_ROOT(qPrintable(whyNot));
    const passwd *owner = getpwnam("nobody");
    if (!owner || owner->pw_uid == 0)
        QSKIP("no user nobody to own the tree");
    const QString user = QStringLiteral("meshlook-test-owner");
    m_simUsers << user;
    const QString root = m_tree->path();
    const Run chown = runProgram(QStringLiteral("chown"), {QStringLiteral("-R"), QStringLiteral("nobody"), root},
                                 QProcessEnvironment::systemEnvironment());
    QVERIFY2(chown.exitCode == 0, qPrintable(chown.err));

    const Run up = sim(user, {QStringLiteral("up"), QStringLiteral("1")});
    QVERIFY2(up.exitCode == 0, qPrintable(up.err));
    QFile users(root + QStringLiteral("/calls.log.users"));
    QVERIFY(users.open(QIODevice::ReadOnly));
    const QStringList builders = QString::fromUtf8(users.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!builders.isEmpty());
    QCOMPARE(builders.filter(QRegularExpression(QStringLiteral("^nobody$"))), builders);
    QCOMPARE(QFileInfo(root + QStringLiteral("/build/bin")).ownerId(), owner->pw_uid);
    QVERIFY(sim(user, {QStringLiteral("down")}).exitCode == 0);
}

int main(int argc, char **argv)
{
    // Before any thread exists, so the whole process moves.
    enterPrivateNamespace();
    QCoreApplication app(argc, argv);
    TestScriptsCommands test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scripts_commands.moc"
