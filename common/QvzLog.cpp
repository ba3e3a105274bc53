#include "QvzLog.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cstring>
#include <memory>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcCommon, "meshlook.common")
Q_LOGGING_CATEGORY(lcCatalog, "meshlook.catalog")
Q_LOGGING_CATEGORY(lcCodec, "meshlook.protocol.codec")
Q_LOGGING_CATEGORY(lcLink, "meshlook.protocol.link")
Q_LOGGING_CATEGORY(lcEngine, "meshlook.protocol.engine")
Q_LOGGING_CATEGORY(lcDante, "meshlook.dante")
Q_LOGGING_CATEGORY(lcFacade, "meshlook.facade")
Q_LOGGING_CATEGORY(lcRegistry, "meshlook.registry")
Q_LOGGING_CATEGORY(lcNetwork, "meshlook.network")
Q_LOGGING_CATEGORY(lcEvents, "meshlook.events")
Q_LOGGING_CATEGORY(lcViews, "meshlook.views")
Q_LOGGING_CATEGORY(lcApp, "meshlook.app")
Q_LOGGING_CATEGORY(lcCore, "meshlook.core")
Q_LOGGING_CATEGORY(lcSettings, "meshlook.switchsettings")
Q_LOGGING_CATEGORY(lcTools, "meshlook.tools")
Q_LOGGING_CATEGORY(lcAgents, "meshlook.agents")
Q_LOGGING_CATEGORY(lcDebug, "meshlook.debug", QtInfoMsg)

namespace {

// The debug file is shared by every thread that logs; one lock keeps each line whole.
QMutex g_fileLock;
std::unique_ptr<QFile> g_file;

void WriteAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n <= 0)
            return; // stderr closed or full: the line is lost, never the program
        p += n;
        left -= n;
    }
}

void Handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray line = QvzLog::FormatLine(context, message);
    // Qt's own conversion would go through the locale's codec; these are bytes.
    WriteAll(STDERR_FILENO, line);
    {
        QMutexLocker lock(&g_fileLock);
        if (g_file) {
            g_file->write(line);
            g_file->flush();
        }
    }
    if (type == QtFatalMsg)
        abort();
}

} // namespace

namespace QvzLog {

void InstallMessageHandler()
{
    qInstallMessageHandler(Handler);
}

bool SetDebugFile(const QString &path)
{
    QMutexLocker lock(&g_fileLock);
    g_file.reset();
    if (path.isEmpty())
        return true;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    g_file = std::move(file);
    return true;
}

QByteArray FormatLine(const QMessageLogContext &context, const QString &message)
{
    QString text = message;
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    QByteArray line;
    if (context.category && std::strcmp(context.category, "default") != 0) {
        line.append(context.category);
        line.append(": ");
    }
    line.append(text.toUtf8());
    line.append('\n');
    return line;
}

} // namespace QvzLog
