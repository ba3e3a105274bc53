#pragma once
// A request to a switch waits for the switch's reply, and a switch that does not
// answer keeps it waiting for every attempt's time-out: a window never sends one
// itself. It hands the request to a CQvzRequestSender, which sends it from a pass of
// the shared worker pool (requests of one sender go out one after another, in order)
// and calls the answer back on the thread the sender was made on, once it arrives.
//
// The request runs on the worker: it reads only what it captured by value and the
// facade, and touches no widget. The answer runs on the owner's thread, where the
// window shows the outcome.
//
// The owner never waits for the worker. Cancel() (the user's Cancel, Escape or Close)
// and the sender's end drop the requests not yet sent and cancel the one in flight:
// it runs inside a CQvzCancelScope, so the request engine sends no further attempt
// and no next page of it. The worker is left to end alone and reports to nobody.

#include "common/QvzWorkerThread.h"

#include <QHash>
#include <QObject>

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>

// Runs the requests queued to it on a pass of the pool and reports each result by
// Answered (connect it queued). A stop drops what has not gone out yet; the request
// in flight ends with its own time-out. Cancel() also sets the cancel flag the
// request in flight runs under, so it sends nothing more.
class CQvzRequestWorker : public CQvzWorkerThread
{
    Q_OBJECT

public:
    explicit CQvzRequestWorker(QObject *parent = nullptr) : CQvzWorkerThread(parent) {}

    void Queue(quint64 ticket, std::function<quint32()> request);
    int StopRequest() override;
    // Drops the queued requests, cancels the one in flight and stops the worker; for
    // good: a cancelled worker runs nothing more.
    void Cancel();
    // The ticket of the last request whose run has begun (0: none yet).
    quint64 LastBegun() const { return m_lastBegun.load(); }

signals:
    void Answered(quint64 ticket, quint32 result);

protected:
    void run() override;

private:
    struct StJob {
        quint64 ticket;
        std::function<quint32()> request;
    };
    std::mutex m_jobsLock;
    std::deque<StJob> m_jobs;
    std::atomic<bool> m_cancelled{false};
    std::atomic<quint64> m_lastBegun{0};
};

class CQvzRequestSender
{
public:
    CQvzRequestSender() = default;
    // As Cancel(): nothing is waited for.
    ~CQvzRequestSender();
    CQvzRequestSender(const CQvzRequestSender &) = delete;
    CQvzRequestSender &operator=(const CQvzRequestSender &) = delete;

    // Sends request from the worker; answer gets its result on this sender's thread.
    void Send(std::function<quint32()> request, std::function<void(quint32)> answer);
    // Requests sent and not yet answered.
    int Pending() const { return m_answers.size(); }

    // The user cancelled: requests not yet sent never go out, the one in flight sends
    // no further attempt, and no answer of them is delivered. Returns at once. True
    // when a request sent and not answered had begun to go out, so the switch may
    // already have taken it; the owner says so. A Send after it starts afresh.
    bool Cancel();

private:
    QHash<quint64, std::function<void(quint32)>> m_answers;
    quint64 m_nextTicket = 1;
    // Made with the first request.
    CQvzRequestWorker *m_worker = nullptr;
    // The answers' receiver on the owner's thread: once it is gone none is delivered.
    QObject m_receiver;
};
