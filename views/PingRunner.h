#pragma once
// One keep-alive echo request, behind a seam: the ping thread asks a runner, the
// program's runner starts the system's ping, tests give a scripted one.

#include <QByteArray>
#include <QString>

#include <atomic>

enum class EPingOutcome {
    Reply,   // a reply came within the wait
    NoReply, // no reply, or an address that cannot be pinged (nothing was run)
    NotRun,  // the ping could not be started or did not finish: not judged
    Stopped, // the stop flag ended it: not judged
};

class IQvzPingRunner
{
public:
    virtual ~IQvzPingRunner() = default;
    // Sends one echo request to `address` and waits up to `waitMs` for the reply.
    // Returns early with Stopped once `stop` is set. Called on the ping thread only.
    virtual EPingOutcome Ping(const QByteArray &address, int waitMs, const std::atomic<bool> &stop) = 0;
    // The same for a tool that shows the command's answer: `output` receives what it
    // printed on its standard output, `errors` what it printed on its error output
    // (the reason it gives for refusing an address); both empty when nothing was run.
    // A runner that has no output to give answers as Ping does.
    virtual EPingOutcome PingWithOutput(const QByteArray &address, int waitMs, const std::atomic<bool> &stop,
                                        QByteArray *output, QByteArray *errors)
    {
        output->clear();
        errors->clear();
        return Ping(address, waitMs, stop);
    }
};

// The system's "ping", run without a shell: "-c 1 -W <seconds> <address>", the
// address validated and normalised first; its exit status decides (0 a reply).
class CQvzPingProcessRunner : public IQvzPingRunner
{
public:
    EPingOutcome Ping(const QByteArray &address, int waitMs, const std::atomic<bool> &stop) override;
    // "-c 1 -W <seconds> -n <address>": numeric output, no name look-up of the replier.
    EPingOutcome PingWithOutput(const QByteArray &address, int waitMs, const std::atomic<bool> &stop,
                                QByteArray *output, QByteArray *errors) override;

    // The argument list for an address already normalised.
    static QStringList Arguments(const QString &address, int waitMs);
    static QStringList OutputArguments(const QString &address, int waitMs);

private:
    static EPingOutcome Run(const QByteArray &address, int waitMs, const std::atomic<bool> &stop, QByteArray *output,
                            QByteArray *errors);
};
