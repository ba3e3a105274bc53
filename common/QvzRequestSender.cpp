#include "common/QvzRequestSender.h"

#include "common/QvzTiming.h"

void CQvzRequestWorker::Queue(quint64 ticket, std::function<quint32()> request)
{
    {
        std::lock_guard<std::mutex> lock(m_jobsLock);
        m_jobs.push_back(StJob{ticket, std::move(request)});
    }
    // A pass running now takes it too, or the one queued after it does.
    StartInPool();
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
    while (!IsStopRequested()) {
        StJob job;
        {
            std::lock_guard<std::mutex> lock(m_jobsLock);
            if (m_jobs.empty())
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        const quint32 result = job.request();
        emit Answered(job.ticket, result);
    }
}

CQvzRequestSender::~CQvzRequestSender()
{
    if (m_worker) {
        // The receiver goes with the sender: a request that outlives the bound
        // reports to nobody.
        QObject::disconnect(m_worker, nullptr, &m_receiver, nullptr);
        QvzRetireWorker(m_worker, static_cast<unsigned long>(QvzTiming::Ms(QvzTiming::ThreadStopWait)));
    }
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
