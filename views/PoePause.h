#pragma once
// The PoE pause: a remote power cycle of a terminal on a PoE port. The supply is
// stopped, and a timer of the main window starts it again after MoniTimeStopPoe
// seconds. A restart the switch refuses is asked again a few seconds later, up to
// kPoeRestartRetries times, and the port keeps showing "paused" meanwhile: the
// supply is only shown back once the switch took the start. After the last refusal
// the port is shown as the switch reports it and the manual pause is offered again.
//
// Everything here runs on the GUI thread; the stop and start requests block it for
// one switch request each.

#include "catalog/CModelPortInfo.h"

#include <QByteArray>
#include <QList>
#include <QString>

class CModelInfo;
class CNetworkManager;
class IQvzNetworkController;

// One pending pause.
struct _PoePauseInfo {
    int TimerId = 0;
    QByteArray ParentMacAddr; // the switch
    quint32 PortNum = 0;
    QByteArray MacAddr;       // the terminal
    int RestartRetries = 0;   // refused restarts asked again so far
};

// What the pause needs of the main window and its components.
class IQvzPoePauseHost
{
public:
    virtual ~IQvzPoePauseHost() = default;
    virtual IQvzNetworkController *PoePauseFacade() = 0;
    virtual CModelInfo *PoePauseRegistry() = 0;
    virtual CNetworkManager *PoePauseNetwork() = 0;
    // A coarse repeating timer of the window; its id.
    virtual int StartPoePauseTimer(int ms) = 0;
    virtual void StopPoePauseTimer(int timerId) = 0;
    // The keep-alive report of a terminal whose power is cut (state 3, event 56).
    virtual void PoePausePingDown(const QByteArray &switchMac, unsigned port, const QByteArray &terminalMac) = 0;
    // A step of a pause of this switch ended: the list is redrawn when it shows it.
    virtual void PoePauseStepDone(const QByteArray &switchMac) = 0;
    // MoniTimeStopPoe, in seconds.
    virtual int PoePauseSeconds() = 0;
};

constexpr int kPoeRestartRetries = 3;

// The last PoE record of a port in the terminal's device record (a default one
// when there is none).
CModelPoeInfo QvzLastPoeRecord(CModelInfo *registry, const QByteArray &terminalMac, unsigned port);

class CPoePauseList
{
public:
    explicit CPoePauseList(IQvzPoePauseHost *host) : m_host(host) {}
    ~CPoePauseList();
    CPoePauseList(const CPoePauseList &) = delete;
    CPoePauseList &operator=(const CPoePauseList &) = delete;

    // Stops the supply of the port when the tree shows the terminal on it, and
    // starts the pause's timer when the switch took the stop.
    void poeTemporaryPause(const QByteArray &switchMac, unsigned port, const QByteArray &terminalMac);
    // A timer fired: the restart of its pause. False when no pause has that timer.
    bool TimerFired(int timerId);
    // MoniTimeStopPoe changed: every pending pause runs the new length from now.
    void RestartTimers();

    const QList<_PoePauseInfo *> &PoePauseInfoList() const { return m_list; }

private:
    int PauseMs();

    IQvzPoePauseHost *m_host;
    QList<_PoePauseInfo *> m_list;
};
