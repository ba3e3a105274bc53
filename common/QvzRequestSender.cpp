#include "common/QvzRequestSender.h"

#include "common/QvzCancelScope.h"

void CQvzRequestWorker::Queue(quint64 ticket, std::function<quint32()> request)
{
    {
        std::lock_guard<std::mutex> lock(m_jobsLock);
        m_jobs.push_back(StJob{ticket, std::move(request)});
    }
    // A pass running now takes it too, or the one queued after it does.
    StartInPool();
}

void CQvzRequestWorker::Cancel()
{
    // Set before the queue is emptied: a request taken from it now runs cancelled.
    m_cancelled.store(true);
    StopRequest();
    RequestStop();
}

int CQvzRequestWorker::StopRequest()
{
    {
        std::lock_guard<std::mutex> lock(m_jobsLock);
        m_jobs.clear();
    }
    return CQvzWorkerThread::StopRequest();
}

void CQvzRequestWorker::run()
{
    const CQvzCancelScope scope(&m_cancelled);
    while (!IsStopRequested() && !m_cancelled.load()) {
        StJob job;
        {
            std::lock_guard<std::mutex> lock(m_jobsLock);
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        m_lastBegun.store(job.ticket);
        const quint32 result = job.request();
        emit Answered(job.ticket, result);
    }
}

CQvzRequestSender::~CQvzRequestSender()
{
    Cancel();
}

bool CQvzRequestSender::Cancel()
{
    bool begun = false;
    if (m_worker) {
        const quint64 lastBegun = m_worker->LastBegun();
        for (auto it = m_answers.cbegin(); it != m_answers.cend(); ++it)
            begun = begun || it.key() <= lastBegun;
        // The receiver hears nothing more of this worker: a request that is still
        // out reports to nobody.
        QObject::disconnect(m_worker, nullptr, &m_receiver, nullptr);
        m_worker->Cancel();
        // Not waited for: deleted now when it has ended, else once it ends.
        QvzRetireWorker(m_worker, 0);
    }
    m_answers.clear();
    return begun;
}

void CQvzRequestSender::Send(std::function<quint32()> request, std::function<void(quint32)> answer)
{
    const quint64 ticket = m_nextTicket++;
    m_answers.insert(ticket, std::move(answer));
    if (!m_worker) {
        m_worker = new CQvzRequestWorker;
        QObject::connect(m_worker, &CQvzRequestWorker::Answered, &m_receiver,
                         [this](quint64 answered, quint32 result) {
                             const auto found = m_answers.find(answered);
                             if (found == m_answers.end())
                                 return;
                             const std::function<void(quint32)> call = found.value();
                             m_answers.erase(found);
                             if (call)
                                 call(result);
                         },
                         Qt::QueuedConnection);
    }
    m_worker->Queue(ticket, std::move(request));
}
