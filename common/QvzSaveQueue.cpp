#include "QvzSaveQueue.h"

#include "QvzLog.h"
#include "QvzWindowWait.h"
#include "QvzWorkerCall.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <list>
#include <memory>
#include <mutex>
#include <vector>

namespace {

std::atomic<CQvzSaveQueue::SaveHook> g_saveHook{nullptr};

struct StAsker {
    QPointer<QObject> context;
    CQvzSaveQueue::Done done;
};

struct StEntry {
    QString key;
    CQvzSaveQueue::Save save;
    std::vector<StAsker> askers;
};

} // namespace

struct CQvzSaveQueue::StState {
    mutable std::mutex lock;
    std::condition_variable idle;
    std::list<StEntry> waiting; // under lock
    bool running = false;       // under lock
    QString runningKey;         // under lock: the save that runs
    int savesRun = 0;           // under lock
    // Outcomes are handed to the askers on the thread that made the queue (the
    // window's), where each asker's pointer is looked at: an asker deleted meanwhile
    // is told nothing. Never deleted: a report may come at the program's end.
    QObject *relay = nullptr;
    CQvzCallWorker *worker = nullptr;

    void Run(CQvzCallWorker &self)
    {
        while (!self.IsStopRequested()) {
            StEntry entry;
            {
                std::lock_guard<std::mutex> guard(lock);
                if (!waiting.empty()) {
                    entry = std::move(waiting.front());
                    waiting.pop_front();
                    running = true;
                    runningKey = entry.key;
                }
            }
            if (!entry.save) {
                self.SleepUntilWoken();
                continue;
            }
            if (const SaveHook hook = g_saveHook.load())
                hook(entry.key);
            QString error;
            const bool saved = entry.save(&error);
            for (StAsker &asker : entry.askers) {
                if (!asker.done)
                    continue;
                QMetaObject::invokeMethod(
                    relay,
                    [asker, saved, error] {
                        if (asker.context)
                            asker.done(saved, error);
                    },
                    Qt::QueuedConnection);
            }
            std::lock_guard<std::mutex> guard(lock);
            running = false;
            runningKey.clear();
            ++savesRun;
            idle.notify_all();
        }
    }
};

CQvzSaveQueue::CQvzSaveQueue() : m_state(new StState)
{
    m_state->relay = new QObject;
    if (QCoreApplication *app = QCoreApplication::instance())
        m_state->relay->moveToThread(app->thread());
    StState *state = m_state;
    m_state->worker = new CQvzCallWorker([state](CQvzCallWorker &self) { state->Run(self); });
}

CQvzSaveQueue &CQvzSaveQueue::Shared()
{
    // Never destroyed: its worker may be inside a save when the process ends.
    static CQvzSaveQueue *queue = new CQvzSaveQueue;
    return *queue;
}

void CQvzSaveQueue::Post(const QString &key, Save save, QObject *context, Done done)
{
    {
        std::lock_guard<std::mutex> guard(m_state->lock);
        StAsker asker{QPointer<QObject>(context), std::move(done)};
        bool replaced = false;
        for (StEntry &entry : m_state->waiting) {
            if (entry.key == key) {
                entry.save = std::move(save);
                entry.askers.push_back(std::move(asker));
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            StEntry entry;
            entry.key = key;
            entry.save = std::move(save);
            entry.askers.push_back(std::move(asker));
            m_state->waiting.push_back(std::move(entry));
        }
    }
    // Started once, at the first save; it sleeps between saves until the next one.
    if (!m_state->worker->HasStarted())
        m_state->worker->Restart();
    m_state->worker->Wake();
}

bool CQvzSaveQueue::Idle() const
{
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->waiting.empty() && !m_state->running;
}

bool CQvzSaveQueue::Flush(int ms)
{
    QvzWindowWait::Note("saves due", ms);
    std::unique_lock<std::mutex> guard(m_state->lock);
    if (m_state->idle.wait_for(guard, std::chrono::milliseconds(qMax(0, ms)),
                               [this] { return m_state->waiting.empty() && !m_state->running; }))
        return true;
    // Left to the process's end, which may come first: what may be lost is named.
    QStringList left;
    if (m_state->running)
        left << QStringLiteral("%1 (running)").arg(m_state->runningKey);
    for (const StEntry &entry : m_state->waiting)
        left << entry.key;
    guard.unlock();
    qCWarning(lcCommon).noquote() << QStringLiteral("saves not written within the end's %1 ms: %2")
                                         .arg(ms)
                                         .arg(left.join(QStringLiteral(", ")));
    return false;
}

int CQvzSaveQueue::SavesRun() const
{
    std::lock_guard<std::mutex> guard(m_state->lock);
    return m_state->savesRun;
}

void CQvzSaveQueue::SetSaveHook(SaveHook hook)
{
    g_saveHook.store(hook);
}

void QvzPostUserSave(const QString &path, std::function<StQvzSaveResult()> save, QObject *context,
                     std::function<void(const StQvzSaveResult &)> done)
{
    struct StOutcome {
        std::atomic<bool> ran{false};
        StQvzSaveResult result;
    };
    const auto outcome = std::make_shared<StOutcome>();
    CQvzSaveQueue::Shared().Post(
        path,
        [save = std::move(save), outcome](QString *error) {
            outcome->result = save();
            outcome->ran.store(true);
            if (error)
                *error = outcome->result.detail;
            return outcome->result.saved();
        },
        context,
        [path, outcome, done = std::move(done)](bool saved, const QString &error) {
            if (!done)
                return;
            if (outcome->ran.load()) {
                done(outcome->result);
                return;
            }
            // A later save of the same file ran in this one's place: its outcome, with
            // the words the queue carries.
            StQvzSaveResult told = StQvzSaveResult::Saved(path);
            if (!saved) {
                told.fault = EQvzSaveFault::kOther;
                told.detail = error;
            }
            done(told);
        });
}
