#pragma once
// The PoE pause: a remote power cycle of a terminal on a PoE port. The supply is
// stopped, and a timer of the main window starts it again after MoniTimeStopPoe
// seconds. A restart the switch refuses is asked again a few seconds later, up to
// kPoeRestartRetries times, and the port keeps showing "paused" meanwhile: the
// supply is only shown back once the switch took the start. After the last refusal
// the port is shown as the switch reports it and the manual pause is offered again.
//
// Everything here runs on the GUI thread except the stop and start requests: a
// switch that does not answer keeps its request waiting for every attempt's time-out,
// so they go out one after another from a pooled worker (a CQvzRequestSender), and
// each answer comes back to the GUI thread, where the pause takes its next step. The
// worker touches no widget and no record of the pauses.

#include "catalog/CModelPortInfo.h"
#include "common/QvzRequestSender.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>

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
    bool StartAsked = false;  // its start request is out: the timer is stopped meanwhile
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
    // Answers still on their way are dropped; a request in flight is left to end.
    ~CPoePauseList();
    CPoePauseList(const CPoePauseList &) = delete;
    CPoePauseList &operator=(const CPoePauseList &) = delete;

    // Asks the switch to stop the supply of the port when the tree shows the terminal
    // on it; once the switch took the stop, the pause's timer starts.
    void poeTemporaryPause(const QByteArray &switchMac, unsigned port, const QByteArray &terminalMac);
    // A timer fired: the restart of its pause is asked (its timer stopped until the
    // answer). False when no pause has that timer.
    bool TimerFired(int timerId);
    // MoniTimeStopPoe changed: every pending pause runs the new length from now (one
    // whose start is out keeps waiting for its answer).
    void RestartTimers();

    const QList<_PoePauseInfo *> &PoePauseInfoList() const { return m_list; }
    // Stop and start requests sent and not yet answered.
    int RequestsOut() const { return m_requests->Pending(); }

private:
    // A request out: the stop of a pause still to be made, or the start of one.
    struct StRequest {
        bool stop = true;
        QByteArray switchMac;
        unsigned port = 0;
        QByteArray terminalMac;
        _PoePauseInfo *pause = nullptr; // the start's
    };

    int PauseMs();
    void Send(const StRequest &request, const unsigned char *rawMac, int supply);
    void Answered(const StRequest &request, quint32 result);
    void StopAnswered(const StRequest &request, quint32 result);
    void StartAnswered(_PoePauseInfo *pause, quint32 result);

    IQvzPoePauseHost *m_host;
    QList<_PoePauseInfo *> m_list;
    // Retired before the pauses are deleted: no answer arrives to a deleted pause.
    std::unique_ptr<CQvzRequestSender> m_requests = std::make_unique<CQvzRequestSender>();
};
