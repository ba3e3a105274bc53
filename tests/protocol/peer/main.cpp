// vrmp_sim_switch: simulated VRMP switches on one network interface.
//
//   vrmp_sim_switch --interface veth1 --switch '{"mac":"02:00:00:00:10:01","model":"JXQ4710-8G"}'
//   vrmp_sim_switch --interface veth1 --chain 5 --control /run/sim.fifo
//   vrmp_sim_switch --interface veth1 --chain 1000 --terminals 20
//   vrmp_sim_switch --interface veth1 --chain 1000 --terminals 20 --function-delay-us 5000
//
// Commands are JSON lines on standard input (or the --control FIFO); events
// are JSON lines on standard output. README.md beside this file lists both.

#include "SimSwitchServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Turns the command line into one configured SimSwitchServer and then hands control to Qt's event
// loop. Options are checked step by step, and a value refused here ends the program through Fail
// with code 2 before the loop starts. Switches are added in a fixed order: the config file's, then
// the --switch ones, then the chain. Only then is the server started on the interface, its command
// source opened, the config file's commands run and the "ready" event emitted.
static int Fail(const QString &message)
{
    // Errors go to standard error because standard output carries the JSON event lines, which a
    // reader parses one by one.
    fprintf(stderr, "vrmp_sim_switch: %s\n", qPrintable(message));
    return 2;
}

int main(int argc, char *argv[])
{
    // The application object has to exist before the parser processes its arguments and before the
    // event loop runs.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vrmp_sim_switch"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated VRMP switches for tests and demonstrations."));
    parser.addHelpOption();
    const QCommandLineOption interfaceOpt({QStringLiteral("i"), QStringLiteral("interface")},
                                          QStringLiteral("Network interface to serve on."), QStringLiteral("name"));
    const QCommandLineOption configOpt(QStringLiteral("config"),
                                       QStringLiteral("JSON file: {\"switches\": [...], \"commands\": [...]}."),
                                       QStringLiteral("file"));
    const QCommandLineOption switchOpt(QStringLiteral("switch"), QStringLiteral("One switch as a JSON object (repeatable)."),
                                       QStringLiteral("json"));
    const QCommandLineOption chainOpt(QStringLiteral("chain"), QStringLiteral("Add a daisy chain of N switches."),
                                      QStringLiteral("N"));
    // The default makes value() return a usable address when the option is absent, so the chain
    // code parses it without an isSet() test.
    const QCommandLineOption baseMacOpt(QStringLiteral("base-mac"), QStringLiteral("First MAC of the chain."),
                                        QStringLiteral("mac"), QStringLiteral("02:53:49:4d:00:01"));
    const QCommandLineOption uplinkOpt(
        QStringLiteral("uplink-mac"),
        QStringLiteral("The chain's first switch sees this switch on its port 1, not the manager."), QStringLiteral("mac"));
    const QCommandLineOption branchOpt(
        QStringLiteral("branch-mac"),
        QStringLiteral("The chain's first switch sees this switch on its port 4 (another chain's first)."),
        QStringLiteral("mac"));
    const QCommandLineOption terminalsOpt(QStringLiteral("terminals"),
                                          QStringLiteral("Each chained switch reports K terminals learned on port 3."),
                                          QStringLiteral("K"));
    const QCommandLineOption controlOpt(QStringLiteral("control"),
                                        QStringLiteral("Read commands from this FIFO instead of standard input."),
                                        QStringLiteral("path"));
    // The default is hexadecimal like any given value: "13" is byte 0x13, decimal 19.
    const QCommandLineOption replyGroupOpt(QStringLiteral("reply-group"),
                                           QStringLiteral("Last byte of the group address replies go to (hex)."),
                                           QStringLiteral("byte"), QStringLiteral("13"));
    const QCommandLineOption trapGroupOpt(QStringLiteral("trap-group"),
                                          QStringLiteral("Last byte of the group address traps go to (hex)."),
                                          QStringLiteral("byte"), QStringLiteral("15"));
    const QCommandLineOption spreadOpt(
        QStringLiteral("search-spread-us"),
        QStringLiteral("The switches answer a search spread over this many microseconds, each after a delay of its own "
                       "(default: 100 a switch, as independent switches answer; 0: all at once, back to back)."),
        QStringLiteral("us"));
    const QCommandLineOption functionDelayOpt(
        QStringLiteral("function-delay-us"),
        QStringLiteral("Each switch answers function requests after a delay of its own, drawn once from 0 to this many "
                       "microseconds (default 0: at once)."),
        QStringLiteral("us"));
    const QCommandLineOption eachReplyOpt(
        QStringLiteral("function-delay-each-reply"),
        QStringLiteral("With --function-delay-us: each reply is drawn a delay of its own from 0 to that many "
                       "microseconds, by the switch's own generator, in place of one delay a switch."));
    const QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("Seed of the switches' answer delays."),
                                     QStringLiteral("n"), QStringLiteral("1"));
    parser.addOptions({interfaceOpt, configOpt, switchOpt, chainOpt, baseMacOpt, uplinkOpt, branchOpt, terminalsOpt, controlOpt,
                       replyGroupOpt, trapGroupOpt, spreadOpt, functionDelayOpt, eachReplyOpt, seedOpt});
    // For --help or an unknown option, process() prints its text and exits by itself, so those
    // cases never reach Fail or its code 2.
    parser.process(app);

    if (!parser.isSet(interfaceOpt))
        return Fail(QStringLiteral("--interface is required"));

    // Declared after app, so it is destroyed before app on every return from main, the early ones
    // included.
    SimSwitchServer server;
    // Shared by the conversions below: each one overwrites it, so it must be tested before the
    // next.
    bool ok = false;
    // Base 16 with a one-byte limit: "ff" gives 255 and passes, "100" gives 256 and is refused.
    // Without the limit the cast to quint8 would drop the high bits and turn "100" into group 0.
    const uint replyGroup = parser.value(replyGroupOpt).toUInt(&ok, 16);
    if (!ok || replyGroup > 0xFF)
        return Fail(QStringLiteral("bad --reply-group"));
    server.SetReplyGroup(SimWire::Group(static_cast<quint8>(replyGroup)));
    const uint trapGroup = parser.value(trapGroupOpt).toUInt(&ok, 16);
    if (!ok || trapGroup > 0xFF)
        return Fail(QStringLiteral("bad --trap-group"));
    server.SetTrapGroup(SimWire::Group(static_cast<quint8>(trapGroup)));
    // Read as decimal, unlike the two group bytes above.
    const uint seed = parser.value(seedOpt).toUInt(&ok);
    if (!ok)
        return Fail(QStringLiteral("bad --seed"));
    // -1 stands for "not given" and differs from an explicit 0, which asks for answers all at
    // once. The range check refuses negative input, so a user cannot pass -1 through.
    qint64 spreadUs = -1;
    if (parser.isSet(spreadOpt)) {
        spreadUs = parser.value(spreadOpt).toLongLong(&ok);
        if (!ok || spreadUs < 0 || spreadUs > 10000000)
            return Fail(QStringLiteral("--search-spread-us takes 0 to 10000000"));
    }
    server.SetSearchSpread(spreadUs, seed);
    if (parser.isSet(functionDelayOpt)) {
        const qint64 delayUs = parser.value(functionDelayOpt).toLongLong(&ok);
        if (!ok || delayUs < 0 || delayUs > 10000000)
            return Fail(QStringLiteral("--function-delay-us takes 0 to 10000000"));
        // Called only when a delay was given; otherwise the server keeps the function delay it was
        // built with.
        server.SetFunctionDelay(delayUs, parser.isSet(eachReplyOpt));
    } else if (parser.isSet(eachReplyOpt)) {
        // The flag alone gives no upper bound to draw the delays from, so it is refused instead of
        // being ignored.
        return Fail(QStringLiteral("--function-delay-each-reply needs --function-delay-us"));
    }

    // Kept aside while the file is read, because the commands are run only after the server has
    // started.
    QJsonArray configCommands;
    if (parser.isSet(configOpt)) {
        QFile file(parser.value(configOpt));
        if (!file.open(QIODevice::ReadOnly))
            return Fail(QStringLiteral("cannot read %1: %2").arg(file.fileName(), file.errorString()));
        QJsonParseError parseError{};
        // At most 4 MiB (4 << 20 = 4194304 bytes) is read, so a JSON document that runs past that
        // is cut and fails to parse.
        const QJsonDocument doc = QJsonDocument::fromJson(file.read(4 << 20), &parseError);
        // A syntax error yields a null document, so this one test refuses both broken JSON and a
        // valid top level that is not an object, such as an array.
        if (!doc.isObject())
            return Fail(QStringLiteral("%1: %2").arg(file.fileName(), parseError.errorString()));
        // A missing "switches" key gives an empty array, so a file holding only commands is
        // accepted. The first entry that ParseSwitch refuses ends the program.
        for (const QJsonValue &v : doc.object().value(QStringLiteral("switches")).toArray()) {
            SimSwitch sw;
            QString error;
            if (!SimConfig::ParseSwitch(v.toObject(), &sw, &error))
                return Fail(QStringLiteral("%1: %2").arg(file.fileName(), error));
            server.AddSwitch(sw);
        }
        configCommands = doc.object().value(QStringLiteral("commands")).toArray();
    }
    // values() returns every occurrence in command-line order, and an empty list when there is
    // none.
    for (const QString &json : parser.values(switchOpt)) {
        QJsonParseError parseError{};
        const QJsonDocument doc = QJsonDocument::fromJson(json.toUtf8(), &parseError);
        SimSwitch sw;
        QString error;
        if (!doc.isObject())
            return Fail(QStringLiteral("--switch: %1").arg(parseError.errorString()));
        if (!SimConfig::ParseSwitch(doc.object(), &sw, &error))
            return Fail(QStringLiteral("--switch: %1").arg(error));
        server.AddSwitch(sw);
    }
    // These options are read only inside the chain block below, so giving them without --chain
    // would otherwise have no effect and no message.
    if (parser.isSet(terminalsOpt) && !parser.isSet(chainOpt))
        return Fail(QStringLiteral("--terminals is for --chain"));
    if ((parser.isSet(uplinkOpt) || parser.isSet(branchOpt)) && !parser.isSet(chainOpt))
        return Fail(QStringLiteral("--uplink-mac and --branch-mac are for --chain"));
    if (parser.isSet(chainOpt)) {
        const int count = parser.value(chainOpt).toInt(&ok);
        if (!ok || count < 1 || count > 1000)
            return Fail(QStringLiteral("--chain takes 1 to 1000"));
        const QByteArray base = SimConfig::ParseMac(parser.value(baseMacOpt), &ok);
        if (!ok)
            return Fail(QStringLiteral("bad --base-mac"));
        // -1 again marks an absent option, so MakeChain can tell it from --terminals 0.
        int terminals = -1;
        if (parser.isSet(terminalsOpt)) {
            terminals = parser.value(terminalsOpt).toInt(&ok);
            if (!ok || terminals < 0 || terminals > SimConfig::kChainTerminalsMax)
                return Fail(QStringLiteral("--terminals takes 0 to %1").arg(SimConfig::kChainTerminalsMax));
        }
        // A link whose option is absent keeps its default value from StChainLinks.
        SimConfig::StChainLinks links;
        if (parser.isSet(uplinkOpt)) {
            links.uplink = SimConfig::ParseMac(parser.value(uplinkOpt), &ok);
            if (!ok)
                return Fail(QStringLiteral("bad --uplink-mac"));
        }
        if (parser.isSet(branchOpt)) {
            links.branch = SimConfig::ParseMac(parser.value(branchOpt), &ok);
            if (!ok)
                return Fail(QStringLiteral("bad --branch-mac"));
        }
        for (const SimSwitch &sw : SimConfig::MakeChain(count, base, terminals, links))
            server.AddSwitch(sw);
    }

    QString error;
    // Start comes after every AddSwitch above and before any command is handled.
    if (!server.Start(parser.value(interfaceOpt), &error))
        return Fail(error);

    if (parser.isSet(controlOpt)) {
        const QByteArray path = QFile::encodeName(parser.value(controlOpt));
        struct stat st{};
        // A path that already exists is used as it stands; mkfifo runs only when stat fails. Mode
        // 0600 limits a new FIFO to its owner.
        if (stat(path.constData(), &st) != 0 && mkfifo(path.constData(), 0600) != 0)
            return Fail(QStringLiteral("cannot create FIFO %1: %2").arg(parser.value(controlOpt), QString::fromLocal8Bit(strerror(errno))));
        // Opened for writing too, so the FIFO never reports end-of-file between writers.
        const int fd = open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        // On Linux, opening a FIFO for reading and writing does not wait for a peer, so start-up
        // goes on with no writer present. O_NONBLOCK then keeps a read of the empty FIFO from
        // stalling the event loop.
        if (fd < 0)
            return Fail(QStringLiteral("cannot open FIFO %1: %2").arg(parser.value(controlOpt), QString::fromLocal8Bit(strerror(errno))));
        server.OpenControl(fd, false);
    } else {
        // The driving test holds standard input; when it goes away, so do we.
        fcntl(STDIN_FILENO, F_SETFL, fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
        // The existing flags are read first and only O_NONBLOCK is added, which leaves the others
        // as they were. They belong to the open file description, so a process sharing this
        // standard input sees the change too.
        server.OpenControl(STDIN_FILENO, true);
    }
    // Run directly in array order, before the event loop starts; whatever they emit during the
    // call precedes "ready" on the output.
    for (const QJsonValue &c : configCommands)
        server.HandleCommand(c.toObject());

    // Emitted once the interface is served and the command source is open, so a driver can wait
    // for this line before it sends commands. The process id is passed as a double, the number
    // type of JSON values, which holds it exactly.
    server.Emit({{QStringLiteral("event"), QStringLiteral("ready")},
                 {QStringLiteral("interface"), parser.value(interfaceOpt)},
                 {QStringLiteral("switches"), server.SwitchCount()},
                 {QStringLiteral("pid"), static_cast<double>(QCoreApplication::applicationPid())}});
    return app.exec();
}
