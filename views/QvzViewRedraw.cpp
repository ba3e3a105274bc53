#include "QvzViewRedraw.h"

#include <QMetaObject>
#include <QThread>

CQvzViewRedraw::CQvzViewRedraw(QvzTiming::Id interval, std::function<void(unsigned)> redraw, QObject *parent,
                               bool inPlace)
    : QObject(parent), m_interval(interval), m_inPlace(inPlace), m_redraw(std::move(redraw))
{
    m_due.setSingleShot(true);
    connect(&m_due, &QTimer::timeout, this, &CQvzViewRedraw::Run);
}

void CQvzViewRedraw::Ask(unsigned what)
{
    m_asked.fetch_or(what == 0 ? 1u : what);
    if (m_inPlace && QThread::currentThread() == thread() && !m_running && !m_due.isActive() && Due()) {
        Run();
        return;
    }
    // One call queued for any number of notices until it runs.
    if (!m_posted.exchange(true))
        QMetaObject::invokeMethod(this, &CQvzViewRedraw::Arrived, Qt::QueuedConnection);
}

void CQvzViewRedraw::Arrived()
{
    m_posted.store(false);
    if (m_due.isActive())
        return; // the redraw already due serves it
    const qint64 left = Left();
    if (left > 0)
        m_due.start(static_cast<int>(left));
    else
        Run();
}

qint64 CQvzViewRedraw::Left() const
{
    return m_sinceLast.isValid() ? QvzTiming::Ms(m_interval) - m_sinceLast.elapsed() : 0;
}

void CQvzViewRedraw::Run()
{
    // Taken before the redraw: a notice that comes while it runs (its own, or another
    // thread's) is drawn by the next one.
    // A redraw that turns the event loop (a box it shows) is not entered again from
    // inside: what comes meanwhile waits for the interval after it.
    if (m_running) {
        m_due.start(QvzTiming::Ms(m_interval));
        return;
    }
    const unsigned what = m_asked.exchange(0);
    if (what == 0)
        return;
    ++m_redraws;
    m_running = true;
    if (m_redraw)
        m_redraw(what);
    m_running = false;
    m_sinceLast.start();
}
