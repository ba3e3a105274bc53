#include "common/QvzWindowWait.h"

#include "common/QvzLog.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace {
std::atomic<bool> g_ending{false};
std::atomic<int> g_reports{0};
} // namespace

namespace QvzWindowWait {

bool OnWindowThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void Note(const char *what, qint64 ms)
{
    if (g_ending.load() || !OnWindowThread())
        return;
    g_reports.fetch_add(1);
    qCWarning(lcCommon).noquote() << kReportPrefix << (what ? what : "?") << "bound" << ms << "ms";
}

void SetProgramEnding(bool ending)
{
    g_ending.store(ending);
}

bool ProgramEnding()
{
    return g_ending.load();
}

int ReportCount()
{
    return g_reports.load();
}

} // namespace QvzWindowWait
