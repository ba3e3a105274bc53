#include "QvzLog.h"

#include "common/QvzWholeFile.h"

#include <QFile>
#include <QMutex>
#include <QMutexLocker>

#include <cstring>

#include <fcntl.h>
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
int g_fileFd = -1;
QString g_filePath;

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

// Appends the line to the debug file whole, or stops the file: a line cut short is
// taken back (the file is cut to where the line began) and nothing more is written to
// it, so the file never holds a cut line with others after it. Where the line cannot
// be taken back it stays the file's last, ended with a line break if one still fits.
// Called with g_fileLock held; the reason the file stopped goes to stderr, once.
void AppendToDebugFile(const QByteArray &line)
{
    if (g_fileFd < 0)
        return;
    int error = 0;
    bool takenBack = true;
    if (QvzAppendWholeToFd(g_fileFd, line, &error, &takenBack))
        return;
    if (!takenBack)
        QvzAppendWholeToFd(g_fileFd, QByteArrayLiteral("\n"));
    ::close(g_fileFd);
    g_fileFd = -1;
    QMessageLogContext context(nullptr, 0, nullptr, "meshlook.common");
    const QString text = QStringLiteral("the debug log %1 stopped: cannot write to it: %2")
                             .arg(g_filePath, QString::fromLocal8Bit(std::strerror(error)));
    g_filePath.clear();
    WriteAll(STDERR_FILENO, QvzLog::FormatLine(context, text));
}

void Handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QByteArray line = QvzLog::FormatLine(context, message);
    // Qt's own conversion would go through the locale's codec; these are bytes.
    WriteAll(STDERR_FILENO, line);
    {
        QMutexLocker lock(&g_fileLock);
        AppendToDebugFile(line);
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
    if (g_fileFd >= 0)
        ::close(g_fileFd);
    g_fileFd = -1;
    g_filePath.clear();
    if (path.isEmpty())
        return true;
    const int fd = QvzOpenAppendFd(path);
    if (fd < 0)
        return false;
    g_fileFd = fd;
    g_filePath = path;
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
