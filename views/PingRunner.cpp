#include "views/PingRunner.h"

#include "common/QvzWindowWait.h"
#include "common/QvzLog.h"
#include "views/KeepAliveRules.h"

#include "common/QvzTiming.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>

QStringList CQvzPingProcessRunner::Arguments(const QString &address, int waitMs)
{
    // iputils' ping takes its wait in seconds and reads a fraction with a point in
    // any locale; 0 would mean "wait for ever", so the wait is at least a millisecond.
    const int ms = qMax(1, waitMs);
    const QString seconds = ms % 1000 == 0 ? QString::number(ms / 1000)
                                           : QString::number(ms / 1000.0, 'f', 3);
    return {QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"), seconds, address};
}

QStringList CQvzPingProcessRunner::OutputArguments(const QString &address, int waitMs)
{
    QStringList arguments = Arguments(address, waitMs);
    arguments.insert(arguments.size() - 1, QStringLiteral("-n"));
    return arguments;
}

EPingOutcome CQvzPingProcessRunner::Ping(const QByteArray &address, int waitMs, const std::atomic<bool> &stop)
{
    return Run(address, waitMs, stop, nullptr, nullptr);
}

EPingOutcome CQvzPingProcessRunner::PingWithOutput(const QByteArray &address, int waitMs,
                                                   const std::atomic<bool> &stop, QByteArray *output,
                                                   QByteArray *errors)
{
    output->clear();
    errors->clear();
    return Run(address, waitMs, stop, output, errors);
}

EPingOutcome CQvzPingProcessRunner::Run(const QByteArray &address, int waitMs, const std::atomic<bool> &stop,
                                        QByteArray *output, QByteArray *errors)
{
    QString target;
    if (!QvzNormalisePingAddress(QString::fromUtf8(address), &target))
        return EPingOutcome::NoReply;
    QProcess process;
    if (output) {
        // The two outputs are read apart: an address the system refuses (a broadcast
        // address, a network without a route) gets its reason on the error output only.
        process.start(QStringLiteral("ping"), OutputArguments(target, waitMs), QIODevice::ReadOnly);
    } else {
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setStandardOutputFile(QProcess::nullDevice());
        process.start(QStringLiteral("ping"), Arguments(target, waitMs), QIODevice::ReadOnly);
    }
    const int startLimit = QvzTiming::Ms(QvzTiming::PingStartLimit);
    QvzWindowWait::Note("ping start", startLimit);
    if (!process.waitForStarted(startLimit)) {
        qCDebug(lcViews) << "ping did not start:" << process.errorString();
        return EPingOutcome::NotRun;
    }
    // The ping's own wait bounds it; this bound only catches a ping that hangs.
    const qint64 limit = qint64(qMax(1, waitMs)) + QvzTiming::Ms(QvzTiming::PingHangMargin);
    QElapsedTimer clock;
    clock.start();
    QvzWindowWait::Note("ping", limit);
    while (!process.waitForFinished(QvzTiming::Ms(QvzTiming::PingProcessStep))) {
        if (stop.load() || clock.elapsed() > limit) {
            process.kill();
            process.waitForFinished(QvzTiming::Ms(QvzTiming::ThreadStopWait));
            return stop.load() ? EPingOutcome::Stopped : EPingOutcome::NotRun;
        }
    }
    if (stop.load())
        return EPingOutcome::Stopped;
    if (process.exitStatus() != QProcess::NormalExit)
        return EPingOutcome::NotRun;
    if (output)
        *output = process.readAllStandardOutput();
    if (errors)
        *errors = process.readAllStandardError();
    return process.exitCode() == 0 ? EPingOutcome::Reply : EPingOutcome::NoReply;
}
