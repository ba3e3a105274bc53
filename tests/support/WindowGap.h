#pragma once
// The longest time the window's thread went without turning its event loop, seen by a
// timer that fires every few milliseconds: a window that waits for a worker, a lock or
// a reply shows it as one long gap, whatever the wait is called.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class CWindowGap
{
public:
    explicit CWindowGap(int tickMs = 10)
    {
        m_timer.setInterval(tickMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_clock.start();
        m_timer.start();
    }

    // Starts a new measurement from now.
    void Restart()
    {
        m_last = m_clock.elapsed();
        m_longest = 0;
    }
    // The longest gap since the last Restart, the one running now included.
    qint64 Longest() const { return qMax(m_longest, m_clock.elapsed() - m_last); }
    // The longest gap between two turns that both happened (call after the loop turned).
    qint64 LongestSeen() const { return m_longest; }

private:
    void Tick()
    {
        const qint64 now = m_clock.elapsed();
        m_longest = qMax(m_longest, now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
