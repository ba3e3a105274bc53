#pragma once
// The keep-alive pings and the PoE pause of the connected-device list: the list of
// ping threads and their slots, the arming of the automatic pause, the pending pauses
// and the two cells of the list. The rules live in views/ (CPingExecuteThread,
// CPoePauseList, the cell builders); this pane wires them to the form and the core.
//
// Everything here runs on the GUI thread, except pingStateChanged, which a ping thread
// calls directly and which reaches only the network model's event intake.

#include "views/CPingExecuteThread.h"
#include "views/PoePause.h"
#include "registry/LabelSaveTell.h"

#include "app/forms/QVZmonitorForm.h"

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class CKeepAliveStateManager;
class CModelInfo;
class CNetworkManager;
class IQvzNetworkController;
class QCheckBox;
class QLabel;
class QWidget;

// What the keep-alive pane needs of the core and of the rest of the window.
class IKeepAlivePaneHost
{
public:
    virtual ~IKeepAlivePaneHost() = default;
    virtual CModelInfo *Registry() = 0;
    virtual CNetworkManager *Network() = 0;
    virtual CKeepAliveStateManager *KeepAliveStates() = 0;
    // What the ping threads read: the monitoring settings and the registry.
    virtual IQvzKeepAliveHost *PingSettings() = 0;
    // The facade the pause asks to stop and start a port's supply.
    virtual IQvzNetworkController *PoePauseFacade() = 0;
    // MoniTimeStopPoe, in seconds.
    virtual int PoePauseSeconds() = 0;
    // The pauses run on the window's timers: the window's timerEvent hands them back
    // (PoePauseTimerFired).
    virtual int StartWindowTimer(int ms) = 0;
    virtual void StopWindowTimer(int timerId) = 0;
    // The switch the tree shows selected.
    virtual QByteArray SelectedTreeMac() = 0;
    // The connected-device list: its redraw and the style of a cell of a coloured row.
    virtual void RedrawConnectDeviceList(const QByteArray &switchMac) = 0;
    virtual void StyleListCell(QWidget *container, bool rowColoured, const QColor &rowColour) = 0;
};

class CKeepAlivePane : public QObject, private IQvzPoePauseHost
{
    Q_OBJECT

public:
    CKeepAlivePane(Ui::QVZmonitorClass &ui, IKeepAlivePaneHost &host, QObject *parent);
    ~CKeepAlivePane() override;

    // ---- Keep-alive ----
    int ChangeConfirmExist(const QByteArray &mac, CModelPoeInfo *poe);
    int ChangeConfirmExistAuto(const QByteArray &mac, unsigned port);
    int ChangeConfirmExistManual(const QByteArray &mac, QCheckBox *box);
    // Who hears the label save a toggle of the user's made: a refusal says why in a
    // box; the saves of one toggle share `once`.
    StLabelSaveTell TellLabelSave(const std::shared_ptr<bool> &once = std::make_shared<bool>(false));
    QWidget *AddConfirmExistCell(const QByteArray &mac, bool rowColoured, const QColor &rowColour,
                                 CModelPoeInfo *poe);
    int makeConfirmExistStatePixmap(EPingResultState state, QLabel *label, const QColor &colour);
    // One entry per keep-alive ping thread; touched on the GUI thread only.
    QList<_PingThreadInfo *> &PingThreadInfoList() { return m_pingThreads; }
    // The runner new ping threads get (null: the system's ping).
    void SetPingRunnerFactory(std::function<IQvzPingRunner *()> factory) { m_pingRunnerFactory = std::move(factory); }

    // ---- PoE pause ----
    void poeTemporaryPause(const QByteArray &switchMac, unsigned port, const QByteArray &terminalMac);
    int ChangePoeSupplyPause(const QByteArray &mac, QCheckBox *box, CModelPoeInfo *poe);
    int ChangePoeSupplyPauseAuto(const QByteArray &mac, QCheckBox *box, unsigned port);
    int ChangePoeSupplyPauseManual(const QByteArray &mac, QCheckBox *box);
    QWidget *AddPoePauseCell(const QByteArray &mac, CModelPoeInfo *poe);
    const QList<_PoePauseInfo *> &PoePauseInfoList() const { return m_poePause.PoePauseInfoList(); }
    // A timer of the window fired: the restart of its pause. False when no pause has it.
    bool PoePauseTimerFired(int timerId) { return m_poePause.TimerFired(timerId); }
    // MoniTimeStopPoe changed: every pending pause runs the new length from now.
    void RestartPoePauseTimers() { m_poePause.RestartTimers(); }

    // The row of the list whose item in `column` names the MAC, with the port of its
    // column 0; -1 without such a row or when its text is no port.
    int FindListRowPort(const QByteArray &mac, int column, quint32 *port);
    // Redraws the connected-device list of the switch after a keep-alive or pause step.
    void RedrawKeepAliveList(const QByteArray &switchMac);

    // The cells' clicks; `source` is the cell's check box or button.
    void ConfirmExistClicked(QObject *source);
    void PoeFeedingAutoClicked(QObject *source);
    void PoeManualExecClicked(QObject *source);

public slots:
    void pingStateUpdate(QByteArray mac);
    void pingThreadFinished(uint threadID);
    void pingStateChanged(QByteArray mac, uint portNum, EPingResultState state, QByteArray portMac);
    void requestConfirmExecutionThreadInfChange(QByteArray mac, QByteArray parentMac, uint portNum);
    void changedSlaveIPAddress(QByteArray macAddr, QString ipAddr);
    void pingStateDownReceived(QByteArray mac, uint portNum, QByteArray childMac);

private:
    // IQvzPoePauseHost
    IQvzNetworkController *PoePauseFacade() override { return m_host.PoePauseFacade(); }
    CModelInfo *PoePauseRegistry() override { return m_host.Registry(); }
    CNetworkManager *PoePauseNetwork() override { return m_host.Network(); }
    int StartPoePauseTimer(int ms) override { return m_host.StartWindowTimer(ms); }
    void StopPoePauseTimer(int timerId) override { m_host.StopWindowTimer(timerId); }
    void PoePausePingDown(const QByteArray &switchMac, unsigned port, const QByteArray &terminalMac) override;
    void PoePauseStepDone(const QByteArray &switchMac) override;
    int PoePauseSeconds() override { return m_host.PoePauseSeconds(); }

    Ui::QVZmonitorClass &ui;
    IKeepAlivePaneHost &m_host;
    QList<_PingThreadInfo *> m_pingThreads;
    CPoePauseList m_poePause{this};
    std::function<IQvzPingRunner *()> m_pingRunnerFactory;
};
