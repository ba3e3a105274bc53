#pragma once
// The main window's share of the PoE pause, for the tests: timers of its own that
// end the pauses, the keep-alive report of state 3 through the network model's
// intake, and the redraw steps counted per switch.

#include "network/NetworkFixture.h"

#include "views/CPingExecuteThread.h"
#include "views/PoePause.h"

#include <QTimerEvent>

// The main window's share: timers of its own, the keep-alive report of state 3,
// and the steps counted per switch.
class CPauseHost : public QObject, public IQvzPoePauseHost
{
public:
    CPauseHost(NetworkTest::Fixture &f, IQvzNetworkController *facade) : m_f(f), m_facade(facade), pause(this) {}

    IQvzNetworkController *PoePauseFacade() override { return m_facade; }
    CModelInfo *PoePauseRegistry() override { return m_f.registry.get(); }
    CNetworkManager *PoePauseNetwork() override { return m_f.network.get(); }
    int StartPoePauseTimer(int ms) override
    {
        ++timersStarted;
        return startTimer(ms, Qt::CoarseTimer);
    }
    void StopPoePauseTimer(int timerId) override { killTimer(timerId); }
    void PoePausePingDown(const QByteArray &switchMac, unsigned port, const QByteArray &terminalMac) override
    {
        QvzReportPingState(m_f.network.get(), switchMac, port, PING_RESULT_DOWN, terminalMac);
    }
    void PoePauseStepDone(const QByteArray &switchMac) override { steps.append(NetworkTest::N(switchMac)); }
    int PoePauseSeconds() override { return seconds; }

    NetworkTest::Fixture &m_f;
    IQvzNetworkController *m_facade;
    CPoePauseList pause;
    QStringList steps;
    int seconds = 1;
    int timersStarted = 0;
    int strayTimerEvents = 0;

protected:
    void timerEvent(QTimerEvent *event) override
    {
        if (!pause.TimerFired(event->timerId()))
            ++strayTimerEvents;
    }
};

