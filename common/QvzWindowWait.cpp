#include "common/QvzWindowWait.h"

#include "common/QvzLog.h"
#include "common/QvzWorkerThread.h"

#include <QCoreApplication>
#include <QThread>

#include <unistd.h>

#include <atomic>
#include <cstdio>

namespace {
std::atomic<bool> g_ending{false};

// Ends the process once its bound has passed.
class CQvzEndBound : public CQvzWorkerThread
{
public:
    explicit CQvzEndBound(qint64 ms) : m_ms(qMax<qint64>(0, ms)) {}

protected:
    void run() override
    {
        if (!SleepFor(static_cast<int>(qMin<qint64>(m_ms, 0x7fffffff)), StopOnly))
            return;
        std::fprintf(stderr, "the program's end took longer than %lld ms: it ends now, leaving its workers\n",
                     static_cast<long long>(m_ms));
        std::fflush(nullptr);
        _exit(0);
    }

private:
    const qint64 m_ms;
};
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
    // A worker of its own that nothing stops: it must run on while the application
    // object, the event loop and every component are taken down, and is never deleted
    // or waited for: the process ends under it when the end is done in time.
    (new CQvzEndBound(ms))->start();
}

} // namespace QvzWindowWait
