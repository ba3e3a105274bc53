// The main window's share of the keep-alive pings and the PoE pause: the ping-thread
// list and its slots, the arming of the automatic pause, and the two cells of the
// connected-device list. The rules live in views/ (CPingExecuteThread, CPoePauseList,
// the cell builders); these members wire them to the window.

#include "QVZmonitor.h"

#include "catalog/QvzStackPortText.h"
#include "common/QvzTiming.h"
#include "views/KeepAliveCells.h"
#include "views/ViewShared.h"

#include <QCheckBox>
#include <QDebug>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimerEvent>

namespace {

constexpr int kColumnKeepAlive = 11;
constexpr int kColumnPoePause = 12;

} // namespace

// ---- Keep-alive ----

int QVZmonitor::ChangeConfirmExist(QByteArray mac, CModelPoeInfo *poe)
{
    if (!poe)
        return 0;
    const QByteArray selected = GetMACAddressSelectTree();
    const quint32 port = poe->GetPortNum();
    if (poe->GetConfirmationSurvivalEnable()) {
        for (_PingThreadInfo *entry : qAsConst(PingThreadInfoList)) {
            if (entry->ParentMacAddr == selected && entry->PortNum == port && entry->MacAddr == mac
                && !entry->StopRequested) {
                entry->PingThread->StopRequest();
                entry->StopRequested = true;
                break;
            }
        }
        if (m_pKeepAliveStateManager) {
            QList<CKeepAliveConnectInfo> targets = m_pKeepAliveStateManager->GetKeepAliveConnectInfoList();
            QList<CKeepAliveConnectInfo>::iterator it;
            if (CKeepAliveStateManager::SearchKeepAliveConnectInfoList(selected, port, &targets, &it)) {
                targets.erase(it);
                m_pKeepAliveStateManager->SetKeepAliveConnectInfoList(targets);
            }
        }
        if (m_pModelInfo) {
            m_pModelInfo->SetModelPortInfoConfirmationSurveivalState(mac, port, false, PING_RESULT_NONE);
            m_pModelInfo->SetModelPortInfoPoEAutoPauseState(mac, port, AUTO_PAUSE_POE_UNCHECKED_DISABLED,
                                                            PAUSE_POE_SUPPLIED);
        }
        return 0;
    }

    // An old thread of the same target is cut loose, so that its end no longer
    // matches the target of the new one.
    quint32 id = 0;
    for (_PingThreadInfo *entry : qAsConst(PingThreadInfoList)) {
        if (entry->ParentMacAddr == selected && entry->PortNum == port && entry->MacAddr == mac) {
            entry->PingThread->StopRequest();
            entry->ParentMacAddr = QByteArray();
            entry->PortNum = 0;
        }
        id = qMax(id, entry->ThreadId);
    }
    ++id;
    CModelDetailInfo detail;
    if (m_pModelInfo)
        m_pModelInfo->GetModelDetailInfo(mac, detail);
    auto *entry = new _PingThreadInfo;
    entry->ParentMacAddr = selected;
    entry->PortNum = port;
    entry->ThreadId = id;
    entry->IpAddr = detail.GetIpAddr();
    entry->MacAddr = mac;
    entry->PingThread = new CPingExecuteThread(this, this, selected, mac, port, entry->IpAddr.toUtf8(), id);
    if (m_pingRunnerFactory)
        entry->PingThread->SetPingRunner(std::unique_ptr<IQvzPingRunner>(m_pingRunnerFactory()));
    PingThreadInfoList.append(entry);
    connect(entry->PingThread, &CPingExecuteThread::PingStateUpdate, this, &QVZmonitor::pingStateUpdate,
            Qt::QueuedConnection);
    connect(entry->PingThread, &CPingExecuteThread::PingThreadFinished, this, &QVZmonitor::pingThreadFinished,
            Qt::QueuedConnection);
    // Runs on the ping thread: it reaches only the network model's event intake.
    connect(entry->PingThread, &CPingExecuteThread::PingStateChanged, this, &QVZmonitor::pingStateChanged,
            Qt::DirectConnection);
    entry->PingThread->StartRequest();

    if (m_pModelInfo)
        m_pModelInfo->SetModelPortInfoPoEAutoPauseState(mac, port, AUTO_PAUSE_POE_UNCHECKED_ENABLED,
                                                        poe->GetAutoPausePoeState());
    if (m_pKeepAliveStateManager) {
        QList<CKeepAliveConnectInfo> targets = m_pKeepAliveStateManager->GetKeepAliveConnectInfoList();
        QList<CKeepAliveConnectInfo>::iterator it;
        if (!CKeepAliveStateManager::SearchKeepAliveConnectInfoList(selected, port, &targets, &it)) {
            CKeepAliveConnectInfo target;
            target.SetMacAddr(mac);
            target.SetParentMacAddr(selected);
            target.SetPortNum(port);
            targets.append(target);
            m_pKeepAliveStateManager->SetKeepAliveConnectInfoList(targets);
        }
    }
    return 0;
}

int QVZmonitor::ChangeConfirmExistAuto(QByteArray mac, unsigned port)
{
    CModelPoeInfo poe = QvzLastPoeRecord(m_pModelInfo, mac, port);
    return ChangeConfirmExist(mac, &poe);
}

int QVZmonitor::FindListRowPort(const QByteArray &mac, int column, quint32 *port)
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

int QVZmonitor::ChangeConfirmExistManual(QByteArray mac, QCheckBox *)
{
    quint32 port = 0;
    const int row = FindListRowPort(mac, kColumnKeepAlive, &port);
    if (row < 0)
        return -1;
    CModelPoeInfo poe = QvzLastPoeRecord(m_pModelInfo, mac, port);
    if (m_pModelInfo) {
        m_pModelInfo->ChangeConfirmExist(mac, !poe.GetConfirmationSurvivalEnable());
        if (poe.GetConfirmationSurvivalEnable())
            m_pModelInfo->ChangePoEPause(mac, false);
    }
    ChangeConfirmExist(mac, &poe);
    ui.tableWidget->setCurrentCell(row, kColumnKeepAlive);
    RedrawKeepAliveList(GetMACAddressSelectTree());
    return 0;
}

void QVZmonitor::on_checkboxConfirmExistExec_btnClicked()
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    if (!box)
        return;
    ChangeConfirmExistManual(QvzMacFromCellName(box->accessibleName()), box);
}

QWidget *QVZmonitor::AddConfirmExistCell(QByteArray mac, bool rowColoured, QColor rowColour, CModelPoeInfo *poe)
{
    const StConfirmExistCell cell = QvzBuildConfirmExistCell(mac, poe, ui.tableWidget->palette());
    makeConfirmExistStatePixmap(poe ? poe->GetConfirmationSurvivalState() : PING_RESULT_NONE, cell.badge,
                                rowColoured ? rowColour : QColor());
    SetSnapshotPushBtnStyle(cell.container, rowColoured, rowColour);
    connect(cell.checkBox, &QCheckBox::clicked, this, &QVZmonitor::on_checkboxConfirmExistExec_btnClicked);
    return cell.container;
}

int QVZmonitor::makeConfirmExistStatePixmap(EPingResultState state, QLabel *label, QColor colour)
{
    return QvzDrawConfirmExistBadge(state, label, colour, ui.tableWidget->palette().color(QPalette::Window));
}

void QVZmonitor::pingStateUpdate(QByteArray mac)
{
    if (mac == GetMACAddressSelectTree())
        RedrawKeepAliveList(mac);
}

void QVZmonitor::pingThreadFinished(uint threadID)
{
    int index = -1;
    for (int i = 0; i < PingThreadInfoList.size(); ++i) {
        if (PingThreadInfoList.at(i)->ThreadId == threadID) {
            index = i;
            break;
        }
    }
    if (index < 0)
        return;
    _PingThreadInfo *entry = PingThreadInfoList.takeAt(index);
    if (m_pKeepAliveStateManager) {
        QList<CKeepAliveConnectInfo> targets = m_pKeepAliveStateManager->GetKeepAliveConnectInfoList();
        QList<CKeepAliveConnectInfo>::iterator it;
        if (CKeepAliveStateManager::SearchKeepAliveConnectInfoList(entry->ParentMacAddr, entry->PortNum,
                                                                   entry->MacAddr, &targets, &it)) {
            targets.erase(it);
            m_pKeepAliveStateManager->SetKeepAliveConnectInfoList(targets);
        }
    }
    QList<_PingThreadInfo *> ended{entry};
    QvzStopPingThreads(ended, static_cast<unsigned long>(QvzTiming::Ms(QvzTiming::ThreadStopWait)));
}

void QVZmonitor::pingStateChanged(QByteArray mac, uint portNum, EPingResultState state, QByteArray portMac)
{
    QvzReportPingState(m_pNetworkManager, mac, portNum, state, portMac);
}

void QVZmonitor::requestConfirmExecutionThreadInfChange(QByteArray mac, QByteArray parentMac, uint portNum)
{
    for (_PingThreadInfo *entry : qAsConst(PingThreadInfoList)) {
        if (entry->MacAddr != mac)
            continue;
        entry->ParentMacAddr = parentMac;
        entry->PortNum = portNum;
        entry->PingThread->ChangeTarget(parentMac, mac, portNum, entry->IpAddr.toUtf8());
    }
}

void QVZmonitor::changedSlaveIPAddress(QByteArray macAddr, QString ipAddr)
{
    for (_PingThreadInfo *entry : qAsConst(PingThreadInfoList)) {
        if (entry->MacAddr != macAddr)
            continue;
        entry->IpAddr = ipAddr;
        entry->PingThread->ChangeTarget(entry->ParentMacAddr, macAddr, entry->PortNum, ipAddr.toUtf8());
        break;
    }
}

void QVZmonitor::RedrawKeepAliveList(const QByteArray &switchMac)
{
    DispList(switchMac);
}

// ---- PoE pause ----

void QVZmonitor::poeTemporaryPause(QByteArray switchMac, unsigned port, QByteArray terminalMac)
{
    m_poePause.poeTemporaryPause(switchMac, port, terminalMac);
}

void QVZmonitor::timerEvent(QTimerEvent *event)
{
    if (!m_poePause.TimerFired(event->timerId()))
        QMainWindow::timerEvent(event);
}

int QVZmonitor::ChangePoeSupplyPause(QByteArray mac, QCheckBox *box, CModelPoeInfo *poe)
{
    if (!poe || PingThreadInfoList.isEmpty())
        return 0;
    const quint32 port = poe->GetPortNum();
    const QByteArray selected = GetMACAddressSelectTree();
    // The ping of this very terminal: another terminal that was on the port before
    // must not arm (or lose) the pause of this one.
    _PingThreadInfo *found = nullptr;
    for (_PingThreadInfo *entry : qAsConst(PingThreadInfoList)) {
        if (entry->ParentMacAddr == selected && entry->PortNum == port && entry->MacAddr == mac) {
            found = entry;
            break;
        }
    }
    if (!found)
        return 0;
    if (poe->GetAutoPausePoeEnable() == AUTO_PAUSE_POE_CHECKED_ENABLED) {
        disconnect(found->PingThread, &CPingExecuteThread::PingDownStateUpdate, this,
                   &QVZmonitor::pingStateDownReceived);
        if (m_pModelInfo)
            m_pModelInfo->SetModelPortInfoPoEAutoPauseState(mac, port, AUTO_PAUSE_POE_UNCHECKED_ENABLED,
                                                            poe->GetAutoPausePoeState());
        if (box)
            box->setChecked(false);
    } else {
        connect(found->PingThread, &CPingExecuteThread::PingDownStateUpdate, this,
                &QVZmonitor::pingStateDownReceived, Qt::UniqueConnection);
        if (m_pModelInfo)
            m_pModelInfo->SetModelPortInfoPoEAutoPauseState(mac, port, AUTO_PAUSE_POE_CHECKED_ENABLED,
                                                            poe->GetAutoPausePoeState());
        if (box)
            box->setChecked(true);
    }
    return 0;
}

int QVZmonitor::ChangePoeSupplyPauseAuto(QByteArray mac, QCheckBox *box, unsigned port)
{
    CModelPoeInfo poe = QvzLastPoeRecord(m_pModelInfo, mac, port);
    return ChangePoeSupplyPause(mac, box, &poe);
}

int QVZmonitor::ChangePoeSupplyPauseManual(QByteArray mac, QCheckBox *box)
{
    quint32 port = 0;
    if (FindListRowPort(mac, kColumnKeepAlive, &port) < 0)
        return -1;
    CModelPoeInfo poe = QvzLastPoeRecord(m_pModelInfo, mac, port);
    ChangePoeSupplyPause(mac, box, &poe);
    if (m_pModelInfo
        && (poe.GetAutoPausePoeEnable() == AUTO_PAUSE_POE_UNCHECKED_ENABLED
            || poe.GetAutoPausePoeEnable() == AUTO_PAUSE_POE_CHECKED_ENABLED))
        m_pModelInfo->ChangePoEPause(mac, box && box->isChecked());
    RedrawKeepAliveList(GetMACAddressSelectTree());
    return 0;
}

QWidget *QVZmonitor::AddPoePauseCell(QByteArray mac, CModelPoeInfo *poe)
{
    const StPoePauseCell cell = QvzBuildPoePauseCell(mac, poe, ui.tableWidget->palette());
    connect(cell.button, &QPushButton::clicked, this, &QVZmonitor::on_pushButtonPoeManualExec_btnClicked);
    connect(cell.checkBox, &QCheckBox::clicked, this, &QVZmonitor::on_checkboxPoeFeedingAuto_btnClicked);
    return cell.container;
}

void QVZmonitor::on_checkboxPoeFeedingAuto_btnClicked()
{
    auto *box = qobject_cast<QCheckBox *>(sender());
    if (!box)
        return;
    ChangePoeSupplyPauseManual(QvzMacFromCellName(box->accessibleName()), box);
}

void QVZmonitor::on_pushButtonPoeManualExec_btnClicked()
{
    auto *button = qobject_cast<QPushButton *>(sender());
    if (!button)
        return;
    const QByteArray mac = QvzMacFromCellName(button->accessibleName());
    if (mac.isEmpty())
        return;
    quint32 port = 0;
    if (FindListRowPort(mac, kColumnPoePause, &port) < 0)
        return;
    poeTemporaryPause(GetMACAddressSelectTree(), port, mac);
}

void QVZmonitor::pingStateDownReceived(QByteArray mac, uint portNum, QByteArray childMac)
{
    poeTemporaryPause(mac, portNum, childMac);
}

IQvzNetworkController *QVZmonitor::PoePauseFacade()
{
    if (m_options.poeFacade)
        return m_options.poeFacade;
    return m_networkController;
}

int QVZmonitor::StartPoePauseTimer(int ms)
{
    return startTimer(ms, Qt::CoarseTimer);
}

void QVZmonitor::StopPoePauseTimer(int timerId)
{
    killTimer(timerId);
}

void QVZmonitor::PoePausePingDown(const QByteArray &switchMac, unsigned port, const QByteArray &terminalMac)
{
    pingStateChanged(switchMac, port, PING_RESULT_DOWN, terminalMac);
}

void QVZmonitor::PoePauseStepDone(const QByteArray &switchMac)
{
    if (switchMac == GetMACAddressSelectTree())
        RedrawKeepAliveList(switchMac);
}
