/*
 * Runs the owner's function as a worker's pass and relays a stop to the owner's callback.
 */
#include "QvzWorkerCall.h"

CQvzCallWorker::CQvzCallWorker(Body body, std::function<void()> onStop, QObject *parent)
    : CQvzWorkerThread(parent), m_body(std::move(body)), m_onStop(std::move(onStop))
{
}

int CQvzCallWorker::StopRequest()
{
    // Read before the base's stop, which can end a queued pass at once and change the answer.
    const bool busy = IsBusy();
    CQvzWorkerThread::StopRequest();
    if (busy && m_onStop)
        m_onStop();
    return 0;
}

void CQvzCallWorker::run()
{
    if (m_body)
        m_body(*this);
}
