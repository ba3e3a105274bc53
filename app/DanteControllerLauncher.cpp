#include "DanteControllerLauncher.h"

#include "common/QvzLog.h"

#include <QDebug>
#include <QString>
#include <QStringList>

void QvzLaunchDanteController(QProcess *process)
{
    if (!process)
        return;
    if (process->state() != QProcess::NotRunning) {
        qCDebug(lcApp) << "The Dante Controller start command is still running";
        return;
    }
#if defined(Q_OS_MACOS)
    process->start(QStringLiteral("/usr/bin/open"), QStringList{QStringLiteral("/Applications/Dante Controller.app")},
                   QIODevice::ReadWrite);
#else
    // Audinate makes the Dante Controller for Windows and macOS only. No program is
    // named, so the process fails to start at once and the user is told to install
    // it, as on a computer without it.
    process->start(QString(), QStringList(), QIODevice::ReadWrite);
#endif
}
