// The main window's keep-alive and PoE-pause names, handed to the keep-alive pane.

#include "QVZmonitor.h"

#include "CKeepAlivePane.h"

#include <QTimerEvent>

// ---- Keep-alive ----

int QVZmonitor::ChangeConfirmExist(QByteArray mac, CModelPoeInfo *poe)
{
    return m_keepAlivePane->ChangeConfirmExist(mac, poe);
}

int QVZmonitor::ChangeConfirmExistAuto(QByteArray mac, unsigned port)
{
    return m_keepAlivePane->ChangeConfirmExistAuto(mac, port);
}

int QVZmonitor::ChangeConfirmExistManual(QByteArray mac, QCheckBox *box)
{
    return m_keepAlivePane->ChangeConfirmExistManual(mac, box);
}

QWidget *QVZmonitor::AddConfirmExistCell(QByteArray mac, bool rowColoured, QColor rowColour, CModelPoeInfo *poe)
{
    return m_keepAlivePane->AddConfirmExistCell(mac, rowColoured, rowColour, poe);
}

int QVZmonitor::makeConfirmExistStatePixmap(EPingResultState state, QLabel *label, QColor colour)
{
    return m_keepAlivePane->makeConfirmExistStatePixmap(state, label, colour);
}

const QList<_PoePauseInfo *> &QVZmonitor::PoePauseInfoList() const
{
    return m_keepAlivePane->PoePauseInfoList();
}

// The factory comes in by value and is moved on, so the callable is not copied a second time on
// its way to the pane.
void QVZmonitor::SetPingRunnerFactory(std::function<IQvzPingRunner *()> factory)
{
    m_keepAlivePane->SetPingRunnerFactory(std::move(factory));
}

int QVZmonitor::FindListRowPort(const QByteArray &mac, int column, quint32 *port)
{
    return m_keepAlivePane->FindListRowPort(mac, column, port);
}

void QVZmonitor::RedrawKeepAliveList(const QByteArray &switchMac)
{
    m_keepAlivePane->RedrawKeepAliveList(switchMac);
}

// sender() gives an answer only inside a slot of the object that received the signal, so the
// window reads it here and hands the pane the clicked box as an argument. The two PoE click slots
// below do the same.
void QVZmonitor::on_checkboxConfirmExistExec_btnClicked()
{
    m_keepAlivePane->ConfirmExistClicked(sender());
}

void QVZmonitor::pingStateUpdate(QByteArray mac)
{
    m_keepAlivePane->pingStateUpdate(mac);
}

void QVZmonitor::pingThreadFinished(uint threadID)
{
    m_keepAlivePane->pingThreadFinished(threadID);
}

void QVZmonitor::pingStateChanged(QByteArray mac, uint portNum, EPingResultState state, QByteArray portMac)
{
    m_keepAlivePane->pingStateChanged(mac, portNum, state, portMac);
}

void QVZmonitor::requestConfirmExecutionThreadInfChange(QByteArray mac, QByteArray parentMac, uint portNum)
{
    m_keepAlivePane->requestConfirmExecutionThreadInfChange(mac, parentMac, portNum);
}

void QVZmonitor::changedSlaveIPAddress(QByteArray macAddr, QString ipAddr)
{
    m_keepAlivePane->changedSlaveIPAddress(macAddr, ipAddr);
}

// ---- PoE pause ----

void QVZmonitor::poeTemporaryPause(QByteArray switchMac, unsigned port, QByteArray terminalMac)
{
    m_keepAlivePane->poeTemporaryPause(switchMac, port, terminalMac);
}

// The pane's timers are started on this window, so their events arrive here. The pane is asked
// first by timer id; an id it does not claim goes on to QMainWindow, which would otherwise lose
// its own timer events.
void QVZmonitor::timerEvent(QTimerEvent *event)
{
    if (!m_keepAlivePane->PoePauseTimerFired(event->timerId()))
        QMainWindow::timerEvent(event);
}

int QVZmonitor::ChangePoeSupplyPause(QByteArray mac, QCheckBox *box, CModelPoeInfo *poe)
{
    return m_keepAlivePane->ChangePoeSupplyPause(mac, box, poe);
}

int QVZmonitor::ChangePoeSupplyPauseAuto(QByteArray mac, QCheckBox *box, unsigned port)
{
    return m_keepAlivePane->ChangePoeSupplyPauseAuto(mac, box, port);
}

int QVZmonitor::ChangePoeSupplyPauseManual(QByteArray mac, QCheckBox *box)
{
    return m_keepAlivePane->ChangePoeSupplyPauseManual(mac, box);
}

QWidget *QVZmonitor::AddPoePauseCell(QByteArray mac, CModelPoeInfo *poe)
{
    return m_keepAlivePane->AddPoePauseCell(mac, poe);
}

void QVZmonitor::on_checkboxPoeFeedingAuto_btnClicked()
{
    m_keepAlivePane->PoeFeedingAutoClicked(sender());
}

void QVZmonitor::on_pushButtonPoeManualExec_btnClicked()
{
    m_keepAlivePane->PoeManualExecClicked(sender());
}

void QVZmonitor::pingStateDownReceived(QByteArray mac, uint portNum, QByteArray childMac)
{
    m_keepAlivePane->pingStateDownReceived(mac, portNum, childMac);
}

// ---- What the keep-alive pane asks of the window ----



CKeepAliveStateManager *QVZmonitor::KeepAliveStates()
{
    return m_pKeepAliveStateManager;
}

IQvzKeepAliveHost *QVZmonitor::PingSettings()
{
    // The window itself implements the settings interface, so the pointer is good for as long as
    // the window lives and must not be deleted by the caller.
    return this;
}

IQvzNetworkController *QVZmonitor::PoePauseFacade()
{
    // A facade given in the options wins over the window's own network controller, so pause
    // commands can be sent elsewhere without touching the rest of the window.
    return m_options.poeFacade ? m_options.poeFacade : m_networkController;
}

int QVZmonitor::PoePauseSeconds()
{
    return m_windowSettings->Monitoring().MoniTimeStopPoe;
}

int QVZmonitor::StartWindowTimer(int ms)
{
    // A coarse timer may be off by about 5 percent: 10000 ms can fire anywhere from 9500 to 10500
    // ms. startTimer returns 0 when no timer could be started, so 0 is not a valid id to keep.
    return startTimer(ms, Qt::CoarseTimer);
}

void QVZmonitor::StopWindowTimer(int timerId)
{
    // The id has to come from StartWindowTimer, because killTimer works on the timers of this very
    // object.
    killTimer(timerId);
}

QByteArray QVZmonitor::SelectedTreeMac()
{
    return GetMACAddressSelectTree();
}

void QVZmonitor::RedrawConnectDeviceList(const QByteArray &switchMac)
{
    // Goes straight to DispList, so the table is refilled while the update time and the detail
    // tab, which DispConnectDevice also sets, stay as they are.
    DispList(switchMac);
}

void QVZmonitor::StyleListCell(QWidget *container, bool rowColoured, const QColor &rowColour)
{
    SetSnapshotPushBtnStyle(container, rowColoured, rowColour);
}
