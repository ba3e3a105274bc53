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

#include "common/QvzWorkerThread.h"

#include <QHash>
#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

// Runs the requests queued to it on a pass of the pool and reports each result by
// Answered (connect it queued). A stop drops what has not gone out yet; the request
// in flight ends with its own time-out.
class CQvzRequestWorker : public CQvzWorkerThread
{
    Q_OBJECT

public:
    explicit CQvzRequestWorker(QObject *parent = nullptr) : CQvzWorkerThread(parent) {}

    void Queue(quint64 ticket, std::function<quint32()> request);
    int StopRequest() override;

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
};

class CQvzRequestSender
{
public:
    CQvzRequestSender() = default;
    // Answers still on their way are dropped; the worker is retired within
    // ThreadStopWait, and a request in flight past that bound is left to end alone.
    ~CQvzRequestSender();
    CQvzRequestSender(const CQvzRequestSender &) = delete;
    CQvzRequestSender &operator=(const CQvzRequestSender &) = delete;

    // Sends request from the worker; answer gets its result on this sender's thread.
    void Send(std::function<quint32()> request, std::function<void(quint32)> answer);
    // Requests sent and not yet answered.
    int Pending() const { return m_answers.size(); }

private:
    QHash<quint64, std::function<void(quint32)>> m_answers;
    quint64 m_nextTicket = 1;
    // Made with the first request.
    CQvzRequestWorker *m_worker = nullptr;
    // The answers' receiver on the owner's thread: once it is gone none is delivered.
    QObject m_receiver;
};
