#include "common/QvzWindowWait.h"

#include "common/QvzLog.h"

#include <QCoreApplication>
#include <QThread>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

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

void EndProgramWithin(qint64 ms)
{
    SetProgramEnding(true);
    static std::atomic<bool> armed{false};
    if (armed.exchange(true))
        return;
    // A thread of its own, not a QThread: it must run while the application object,
    // the event loop and every component are being taken down. It is never joined:
    // the process ends under it when the end is done in time.
    std::thread([ms] {
        std::this_thread::sleep_for(std::chrono::milliseconds(qMax<qint64>(0, ms)));
        std::fprintf(stderr, "the program's end took longer than %lld ms: it ends now, leaving its workers\n",
                     static_cast<long long>(ms));
        std::fflush(nullptr);
        _exit(0);
    }).detach();
}

} // namespace QvzWindowWait
