/*
 * Toggles keep-alive pings and the automatic PoE pause for devices in the connected-device list. A
 * click on a list cell is traced back to a MAC and a port, the registry's last record for that
 * pair decides the direction of the toggle, and the ping thread, the registry state and the saved
 * targets are then changed to match. Ping threads report back through signals: queued ones redraw
 * the list or retire the thread's entry, while the state report runs directly on the ping thread.
 * The automatic pause hangs on a ping's down signal, so it can be armed just while a ping entry
 * for that terminal exists. The list of thread entries is the shared state, and an entry must be
 * in it before its thread starts.
 */
#include "CKeepAlivePane.h"

#include "catalog/QvzStackPortText.h"
#include "common/QvzTiming.h"
#include "registry/CKeepAliveStateManager.h"
#include "registry/CModelInfo.h"
#include "views/KeepAliveCells.h"
#include "views/QvzLabelSaveBox.h"
#include "views/ViewShared.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

namespace {

// These columns hold the items whose device MAC identifies a row; the port itself is read from
// column 0.
constexpr int kColumnKeepAlive = 11;
constexpr int kColumnPoePause = 12;

} // namespace

// The form and the host are kept as references, so both must outlive the pane.
CKeepAlivePane::CKeepAlivePane(Ui::QVZmonitorClass &form, IKeepAlivePaneHost &host, QObject *parent)
    : QObject(parent), ui(form), m_host(host)
{
}

CKeepAlivePane::~CKeepAlivePane() = default;

// ---- Keep-alive ----

StLabelSaveTell CKeepAlivePane::TellLabelSave(const std::shared_ptr<bool> &once)
{
    // The toggle stays as the user set it (kept in memory, written by the next save
    // that succeeds); a file that did not take it says why.
    return QvzLabelSaveBox(ui.tableWidget->window(), QCoreApplication::translate("QMainWindow", "警告"), once);
}

// Toggles the ping of one terminal on the selected switch. The record in `poe` describes the state
// before the toggle: enabled means stop, anything else means start. A null record changes nothing,
// and a missing registry or state manager skips just its own updates.
int CKeepAlivePane::ChangeConfirmExist(const QByteArray &mac, CModelPoeInfo *poe)
{
    if (!poe)
        return 0;
    CModelInfo *registry = m_host.Registry();
    CKeepAliveStateManager *states = m_host.KeepAliveStates();
    const QByteArray selected = m_host.SelectedTreeMac();
    const quint32 port = poe->GetPortNum();
    if (poe->GetConfirmationSurvivalEnable()) {
        // The entry is marked but stays in the list, because its thread is still running;
        // pingThreadFinished takes it out once the end is reported. The mark keeps a later stop
        // from picking the same entry again.
        for (_PingThreadInfo *entry : qAsConst(m_pingThreads)) {
            if (entry->ParentMacAddr == selected && entry->PortNum == port && entry->MacAddr == mac
                && !entry->StopRequested) {
                entry->PingThread->StopRequest();
                entry->StopRequested = true;
                break;
            }
        }
        if (states) {
            // The manager hands out its list by value here, so an edit takes effect through the
            // Set call that follows. The iterator points into this local copy and is not used
            // after the erase.
            QList<CKeepAliveConnectInfo> targets = states->GetKeepAliveConnectInfoList();
            QList<CKeepAliveConnectInfo>::iterator it;
            if (CKeepAliveStateManager::SearchKeepAliveConnectInfoList(selected, port, &targets, &it)) {
                targets.erase(it);
                states->SetKeepAliveConnectInfoList(targets);
            }
        }
        if (registry) {
            registry->SetModelPortInfoConfirmationSurveivalState(mac, port, false, PING_RESULT_NONE);
            // Without a ping there is nothing to trigger the automatic pause, so its choice is
            // cleared and disabled along with the keep-alive.
            registry->SetModelPortInfoPoEAutoPauseState(mac, port, AUTO_PAUSE_POE_UNCHECKED_DISABLED,
                                                        PAUSE_POE_SUPPLIED);
        }
        return 0;
    }

    // An old thread of the same target is cut loose, so that its end no longer
    // matches the target of the new one.
    quint32 id = 0;
    for (_PingThreadInfo *entry : qAsConst(m_pingThreads)) {
        if (entry->ParentMacAddr == selected && entry->PortNum == port && entry->MacAddr == mac) {
            entry->PingThread->StopRequest();
            entry->ParentMacAddr = QByteArray();
            entry->PortNum = 0;
        }
        // The scan covers the whole list to find the highest id in use: entries 3 and 5 give 6 for
        // the new thread, and an empty list gives 1. pingThreadFinished finds its entry by this
        // number, so it must differ from that of each entry still listed, including threads that
        // are just ending.
        id = qMax(id, entry->ThreadId);
    }
    ++id;
    CModelDetailInfo detail;
    if (registry)
        registry->GetModelDetailInfo(mac, detail);
    auto *entry = new _PingThreadInfo;
    entry->ParentMacAddr = selected;
    entry->PortNum = port;
    entry->ThreadId = id;
    entry->IpAddr = detail.GetIpAddr();
    entry->MacAddr = mac;
    entry->PingThread =
        new CPingExecuteThread(this, m_host.PingSettings(), selected, mac, port, entry->IpAddr.toUtf8(), id);
    // The factory returns a raw pointer and the thread takes ownership of it, so each thread needs
    // a fresh runner. It has to be in place before StartRequest.
    if (m_pingRunnerFactory)
        entry->PingThread->SetPingRunner(std::unique_ptr<IQvzPingRunner>(m_pingRunnerFactory()));
    m_pingThreads.append(entry);
    // Queued delivery moves these two slots to the GUI thread, where they may touch the thread
    // list and the widgets.
    connect(entry->PingThread, &CPingExecuteThread::PingStateUpdate, this, &CKeepAlivePane::pingStateUpdate,
            Qt::QueuedConnection);
    connect(entry->PingThread, &CPingExecuteThread::PingThreadFinished, this, &CKeepAlivePane::pingThreadFinished,
            Qt::QueuedConnection);
    // Runs on the ping thread: it reaches only the network model's event intake.
    connect(entry->PingThread, &CPingExecuteThread::PingStateChanged, this, &CKeepAlivePane::pingStateChanged,
            Qt::DirectConnection);
    // The port counts as watched from here on, as the thread's first step records
    // it: a list redraw before that step would read the port as unwatched while the
    // label wants it, and its reconciliation would start a second ping, or stop this
    // one once the thread had written in between. Written before the start, so it
    // never overwrites a state the thread has already reported.
    if (registry)
        registry->SetModelPortInfoConfirmationSurveivalState(mac, port, true, PING_RESULT_CHECKING);
    entry->PingThread->StartRequest();

    // A running ping makes the automatic pause available but leaves it unchecked; the supply state
    // is carried over from the record so that starting a ping does not alter it.
    if (registry)
        registry->SetModelPortInfoPoEAutoPauseState(mac, port, AUTO_PAUSE_POE_UNCHECKED_ENABLED,
                                                    poe->GetAutoPausePoeState());
    if (states) {
        QList<CKeepAliveConnectInfo> targets = states->GetKeepAliveConnectInfoList();
        QList<CKeepAliveConnectInfo>::iterator it;
        // The lookup is by switch and port, so a target already stored there is kept and no second
        // one is added for the same port.
        if (!CKeepAliveStateManager::SearchKeepAliveConnectInfoList(selected, port, &targets, &it)) {
            CKeepAliveConnectInfo target;
            target.SetMacAddr(mac);
            target.SetParentMacAddr(selected);
            target.SetPortNum(port);
            targets.append(target);
            states->SetKeepAliveConnectInfoList(targets);
        }
    }
    return 0;
}

int CKeepAlivePane::ChangeConfirmExistAuto(const QByteArray &mac, unsigned port)
{
    // The record is a local copy, and the call flips whatever it says: a port recorded as watched
    // is stopped, another one is started.
    CModelPoeInfo poe = QvzLastPoeRecord(m_host.Registry(), mac, port);
    return ChangeConfirmExist(mac, &poe);
}

int CKeepAlivePane::FindListRowPort(const QByteArray &mac, int column, quint32 *port)
{
    for (int row = 0; row < ui.tableWidget->rowCount(); ++row) {
        const QTableWidgetItem *item = ui.tableWidget->item(row, column);
        if (!item || item->data(kRoleDeviceMac).toByteArray() != mac)
            continue;
        const QTableWidgetItem *portItem = ui.tableWidget->item(row, 0);
        if (!portItem || !QVZCMN_PortStrToNum(portItem->text(), port))
            return -1;
        return row;
    }
    return -1;
}

// The check box is not consulted: the registry's record gives the direction, so the click inverts
// the recorded state. Returns -1 when the list has no usable row for the MAC.
int CKeepAlivePane::ChangeConfirmExistManual(const QByteArray &mac, QCheckBox *)
{
    quint32 port = 0;
    const int row = FindListRowPort(mac, kColumnKeepAlive, &port);
    if (row < 0)
        return -1;
    CModelInfo *registry = m_host.Registry();
    // This copy is taken before the label saves and stays the reference for the whole toggle.
    // Reading it again after the saves could turn the direction of the later steps around.
    CModelPoeInfo poe = QvzLastPoeRecord(registry, mac, port);
    if (registry) {
        // Switching off can make two saves, and both share this flag as parts of one toggle.
        const auto once = std::make_shared<bool>(false);
        registry->ChangeConfirmExist(mac, !poe.GetConfirmationSurvivalEnable(), TellLabelSave(once));
        // The record still holds the old state, so this branch is the switch-off: the label's
        // automatic pause goes off with the keep-alive it depends on.
        if (poe.GetConfirmationSurvivalEnable())
            registry->ChangePoEPause(mac, false, TellLabelSave(once));
    }
    ChangeConfirmExist(mac, &poe);
    ui.tableWidget->setCurrentCell(row, kColumnKeepAlive);
    RedrawKeepAliveList(m_host.SelectedTreeMac());
    return 0;
}

void CKeepAlivePane::ConfirmExistClicked(QObject *source)
{
    auto *box = qobject_cast<QCheckBox *>(source);
    if (!box)
        return;
    ChangeConfirmExistManual(QvzMacFromCellName(box->accessibleName()), box);
}

QWidget *CKeepAlivePane::AddConfirmExistCell(const QByteArray &mac, bool rowColoured, const QColor &rowColour,
                                             CModelPoeInfo *poe)
{
    const StConfirmExistCell cell = QvzBuildConfirmExistCell(mac, poe, ui.tableWidget->palette());
    // A missing record draws the badge for no result, and an uncoloured row passes an invalid
    // colour in place of a row colour.
    makeConfirmExistStatePixmap(poe ? poe->GetConfirmationSurvivalState() : PING_RESULT_NONE, cell.badge,
                                rowColoured ? rowColour : QColor());
    m_host.StyleListCell(cell.container, rowColoured, rowColour);
    QCheckBox *box = cell.checkBox;
    // Uses clicked, which a setChecked call does not emit, so setting the box from code does not
    // toggle the ping.
    connect(box, &QCheckBox::clicked, this, [this, box] { ConfirmExistClicked(box); });
    return cell.container;
}

int CKeepAlivePane::makeConfirmExistStatePixmap(EPingResultState state, QLabel *label, const QColor &colour)
{
    return QvzDrawConfirmExistBadge(state, label, colour, ui.tableWidget->palette().color(QPalette::Window));
}

void CKeepAlivePane::pingStateUpdate(QByteArray mac)
{
    if (mac == m_host.SelectedTreeMac())
        RedrawKeepAliveList(mac);
}

// Matches by thread id, since the entry's switch and port may have been cleared or moved since the
// start. An id that is no longer listed is ignored.
void CKeepAlivePane::pingThreadFinished(uint threadID)
{
    int index = -1;
    for (int i = 0; i < m_pingThreads.size(); ++i) {
        if (m_pingThreads.at(i)->ThreadId == threadID) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;
    _PingThreadInfo *entry = m_pingThreads.takeAt(index);
    if (CKeepAliveStateManager *states = m_host.KeepAliveStates()) {
        QList<CKeepAliveConnectInfo> targets = states->GetKeepAliveConnectInfoList();
        QList<CKeepAliveConnectInfo>::iterator it;
        // The terminal's MAC is part of this search, so the end of one terminal's ping does not
        // drop the target of another on the same port. After a restart, the old entry has an empty
        // switch MAC and port 0, so the new thread's target is not matched either.
        if (CKeepAliveStateManager::SearchKeepAliveConnectInfoList(entry->ParentMacAddr, entry->PortNum,
                                                                   entry->MacAddr, &targets, &it)) {
            targets.erase(it);
            states->SetKeepAliveConnectInfoList(targets);
        }
    }
    // It tells its end from the last step of its run, which may not have returned yet:
    // the window does not wait for it, it is deleted once it has.
    QList<_PingThreadInfo *> ended{entry};
    QvzLeavePingThreads(ended);
}

void CKeepAlivePane::pingStateChanged(QByteArray mac, uint portNum, EPingResultState state, QByteArray portMac)
{
    // Called on the ping thread as well as on the GUI thread (through PoePausePingDown), so
    // nothing here may touch the thread list or a widget.
    QvzReportPingState(m_host.Network(), mac, portNum, state, portMac);
}

void CKeepAlivePane::requestConfirmExecutionThreadInfChange(QByteArray mac, QByteArray parentMac, uint portNum)
{
    for (_PingThreadInfo *entry : qAsConst(m_pingThreads)) {
        if (entry->MacAddr != mac)
            continue;
        // The entry is updated together with the thread: the toggles look a ping up by these
        // fields, and a later address change passes them on again.
        entry->ParentMacAddr = parentMac;
        entry->PortNum = portNum;
        entry->PingThread->ChangeTarget(parentMac, mac, portNum, entry->IpAddr.toUtf8());
    }
}

void CKeepAlivePane::changedSlaveIPAddress(QByteArray macAddr, QString ipAddr)
{
    for (_PingThreadInfo *entry : qAsConst(m_pingThreads)) {
        if (entry->MacAddr != macAddr)
            continue;
        entry->IpAddr = ipAddr;
        // ChangeTarget takes the full target, so the unchanged switch and port are supplied from
        // the entry.
        entry->PingThread->ChangeTarget(entry->ParentMacAddr, macAddr, entry->PortNum, ipAddr.toUtf8());
        break;
    }
}

void CKeepAlivePane::RedrawKeepAliveList(const QByteArray &switchMac)
{
    m_host.RedrawConnectDeviceList(switchMac);
}

// ---- PoE pause ----

void CKeepAlivePane::poeTemporaryPause(const QByteArray &switchMac, unsigned port, const QByteArray &terminalMac)
{
    // Both the manual button and a ping that goes down end here; the pause list then works through
    // the host callbacks at the end of this class.
    m_poePause.poeTemporaryPause(switchMac, port, terminalMac);
}

// Arms or disarms the automatic pause by connecting or disconnecting the ping's down signal.
// Without a record or a ping entry for this terminal it returns 0 and changes neither the registry
// nor the box.
int CKeepAlivePane::ChangePoeSupplyPause(const QByteArray &mac, QCheckBox *box, CModelPoeInfo *poe)
{
    if (!poe || m_pingThreads.isEmpty())
        return 0;
    const quint32 port = poe->GetPortNum();
    const QByteArray selected = m_host.SelectedTreeMac();
    // The ping of this very terminal: another terminal that was on the port before
    // must not arm (or lose) the pause of this one.
    _PingThreadInfo *found = nullptr;
    for (_PingThreadInfo *entry : qAsConst(m_pingThreads)) {
        if (entry->ParentMacAddr == selected && entry->PortNum == port && entry->MacAddr == mac) {
            found = entry;
            break;
        }
    }
    if (!found)
        return 0;
    CModelInfo *registry = m_host.Registry();
    if (poe->GetAutoPausePoeEnable() == AUTO_PAUSE_POE_CHECKED_ENABLED) {
        disconnect(found->PingThread, &CPingExecuteThread::PingDownStateUpdate, this,
                   &CKeepAlivePane::pingStateDownReceived);
        if (registry)
            registry->SetModelPortInfoPoEAutoPauseState(mac, port, AUTO_PAUSE_POE_UNCHECKED_ENABLED,
                                                        poe->GetAutoPausePoeState());
        if (box)
            box->setChecked(false);
    } else {
        // Qt::UniqueConnection keeps a repeated arming from connecting the slot twice, which would
        // ask for two pauses on one down signal.
        connect(found->PingThread, &CPingExecuteThread::PingDownStateUpdate, this,
                &CKeepAlivePane::pingStateDownReceived, Qt::UniqueConnection);
        if (registry)
            registry->SetModelPortInfoPoEAutoPauseState(mac, port, AUTO_PAUSE_POE_CHECKED_ENABLED,
                                                        poe->GetAutoPausePoeState());
        // The box is set to follow the registry state; setChecked does not emit clicked, so this
        // does not start another toggle.
        if (box)
            box->setChecked(true);
    }
    return 0;
}

int CKeepAlivePane::ChangePoeSupplyPauseAuto(const QByteArray &mac, QCheckBox *box, unsigned port)
{
    CModelPoeInfo poe = QvzLastPoeRecord(m_host.Registry(), mac, port);
    return ChangePoeSupplyPause(mac, box, &poe);
}

int CKeepAlivePane::ChangePoeSupplyPauseManual(const QByteArray &mac, QCheckBox *box)
{
    quint32 port = 0;
    if (FindListRowPort(mac, kColumnKeepAlive, &port) < 0)
        return -1;
    CModelInfo *registry = m_host.Registry();
    CModelPoeInfo poe = QvzLastPoeRecord(registry, mac, port);
    // Must come before the label save, which reads the box after this call has set it.
    ChangePoeSupplyPause(mac, box, &poe);
    // The copy still holds the state from before the toggle. Both enabled values allow a save,
    // checked or not; a disabled pause is not written to the label. A null box is saved as off.
    if (registry
        && (poe.GetAutoPausePoeEnable() == AUTO_PAUSE_POE_UNCHECKED_ENABLED
            || poe.GetAutoPausePoeEnable() == AUTO_PAUSE_POE_CHECKED_ENABLED))
        registry->ChangePoEPause(mac, box && box->isChecked(), TellLabelSave());
    RedrawKeepAliveList(m_host.SelectedTreeMac());
    return 0;
}

QWidget *CKeepAlivePane::AddPoePauseCell(const QByteArray &mac, CModelPoeInfo *poe)
{
    const StPoePauseCell cell = QvzBuildPoePauseCell(mac, poe, ui.tableWidget->palette());
    QPushButton *button = cell.button;
    QCheckBox *box = cell.checkBox;
    // The button asks for one pause at once, while the check box arms or disarms the automatic
    // one.
    connect(button, &QPushButton::clicked, this, [this, button] { PoeManualExecClicked(button); });
    connect(box, &QCheckBox::clicked, this, [this, box] { PoeFeedingAutoClicked(box); });
    return cell.container;
}

void CKeepAlivePane::PoeFeedingAutoClicked(QObject *source)
{
    auto *box = qobject_cast<QCheckBox *>(source);
    if (!box)
        return;
    ChangePoeSupplyPauseManual(QvzMacFromCellName(box->accessibleName()), box);
}

void CKeepAlivePane::PoeManualExecClicked(QObject *source)
{
    auto *button = qobject_cast<QPushButton *>(source);
    if (!button)
        return;
    const QByteArray mac = QvzMacFromCellName(button->accessibleName());
    // An empty MAC would equal the data of an item that carries none, and so pick an unrelated
    // row's port.
    if (mac.isEmpty())
        return;
    quint32 port = 0;
    if (FindListRowPort(mac, kColumnPoePause, &port) < 0)
        return;
    poeTemporaryPause(m_host.SelectedTreeMac(), port, mac);
}

void CKeepAlivePane::pingStateDownReceived(QByteArray mac, uint portNum, QByteArray childMac)
{
    // The signal names the switch first and the terminal last, the same order the pause expects.
    poeTemporaryPause(mac, portNum, childMac);
}

void CKeepAlivePane::PoePausePingDown(const QByteArray &switchMac, unsigned port, const QByteArray &terminalMac)
{
    // A pause reports the terminal as down along the same path as a real ping result, here called
    // on the GUI thread.
    pingStateChanged(switchMac, port, PING_RESULT_DOWN, terminalMac);
}

void CKeepAlivePane::PoePauseStepDone(const QByteArray &switchMac)
{
    // A pause can go on after another switch has been selected; its steps then leave the displayed
    // list alone.
    if (switchMac == m_host.SelectedTreeMac())
        RedrawKeepAliveList(switchMac);
}
