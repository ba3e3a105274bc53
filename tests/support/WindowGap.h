#pragma once
// What held this process's window's thread (its main thread) up: the watch over it
// from outside (CWindowThreadWatch) tells each time it slept in anything but its event
// loop's wait, or ran busy, for long, whatever the code that made it so; and the
// longest time it went without turning its event loop, seen by a timer that fires
// every few milliseconds.

#include "support/WindowThreadWatch.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <unistd.h>

class CWindowGap
{
public:
    explicit CWindowGap(int tickMs = 10)
    {
        m_timer.setInterval(tickMs);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_clock.start();
        m_timer.start();
        Watch();
    }

    // Starts a new measurement from now.
    void Restart()
    {
        m_last = m_clock.elapsed();
        m_longest = 0;
        Watch();
    }
    // What held the thread up since the last Restart, one line each; ends the watch.
    // The thread's own steps of QTest::qWait (sleeps of 10 ms) are no hold-up.
    QStringList HeldUp()
    {
        m_watch.Stop();
        return m_heldUp + m_watch.TakeReports();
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

    void Watch()
    {
        m_heldUp.clear();
        QString whyNot;
        if (!m_watch.Start(::getpid(), 0, &whyNot))
            m_heldUp << whyNot;
    }

    static CWindowThreadWatch::StLimits Limits()
    {
        CWindowThreadWatch::StLimits limits;
        limits.sameCallsAreOne = false;
        return limits;
    }

    CWindowThreadWatch m_watch{Limits()};
    QStringList m_heldUp;
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};
