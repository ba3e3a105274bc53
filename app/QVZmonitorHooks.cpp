// What the test harness reads of the main window and the selection it makes, as a
// click would.

#include "QVZmonitor.h"

#include "CDantePane.h"
#include "CFrontPanelPane.h"

#include "common/QvzConvert.h"
#include "views/ViewShared.h"

#include <QSet>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

QJsonObject QVZmonitor::PanelHookState()
{
    QJsonObject state = m_panelPane->PanelHookState();
    state.insert(QStringLiteral("dante"), m_dantePane->DanteHookState());
    return state;
}

QJsonObject QVZmonitor::HookWindowState()
{
    QList<CSlaveConnectInfo> agents;
    QList<CCompareMatchInfo> rows;
    QList<CTermConnectInfo> terminals;
    if (m_pNetworkManager) {
        m_pNetworkManager->GetSlaveConnectInfoList(agents);
        m_pNetworkManager->GetCompareMatchInfoList(rows);
        m_pNetworkManager->GetTermConnectInfoList(terminals);
    }
    // The tree's rows that are terminals learned behind a port.
    QSet<quint64> learned;
    learned.reserve(terminals.size());
    for (const CTermConnectInfo &terminal : qAsConst(terminals))
        learned.insert(terminal.GetMacValue());
    // Dropped before the counting: a copy held on would make the network model copy
    // its lists at their next change.
    terminals.clear();
    int terminalRows = 0;
    for (const CCompareMatchInfo &row : qAsConst(rows)) {
        if (learned.contains(RecordMacValue(row.GetMacAddr())))
            ++terminalRows;
    }
    const int treeRows = rows.size();
    rows.clear();
    // The switches the tree widget itself shows: what the user sees, drawn or not.
    QSet<QByteArray> switches;
    switches.reserve(agents.size());
    for (const CSlaveConnectInfo &agent : qAsConst(agents))
        switches.insert(agent.GetParentMacAddr());
    const int agentCount = agents.size();
    agents.clear();
    int treeSwitchRows = 0;
    for (QTreeWidgetItemIterator it(ui.treeWidget); *it; ++it) {
        if (switches.contains((*it)->data(0, kRoleDeviceMac).toByteArray()))
            ++treeSwitchRows;
    }
    const int records = m_pModelInfo ? m_pModelInfo->NamedModelDataCount() : 0;
    QJsonArray messages;
    for (int row = 0; row < ui.tableWidgetMessage->rowCount(); ++row) {
        const QTableWidgetItem *item = ui.tableWidgetMessage->item(row, 1);
        messages.append(item ? item->text() : QString());
    }
    return QJsonObject{{"interface", ui.comboBoxNetworkIF->currentText()},
                       {"mac", QVZCMN_ConvertMacAddr(m_core->SelectedInterfaceMac())},
                       {"agents", agentCount},
                       {"treeRows", treeRows},
                       {"treeSwitchRows", treeSwitchRows},
                       {"terminalRows", terminalRows},
                       {"records", records},
                       {"messageVisible", ui.frameMessage->isVisible()},
                       {"messageRows", ui.tableWidgetMessage->rowCount()},
                       {"messages", messages},
                       {"activations", ActivationCount()},
                       {"windows", VisibleTopLevelWindows()},
                       {"active", isActiveWindow()},
                       {"wholeMap", ToolsHookMapRows()},
                       // The switch settings window
                       {"settingsWindow", m_pSlaveSettingDisplay ? m_pSlaveSettingDisplay->HookState() : QJsonObject()}};
}

bool QVZmonitor::HookSelectDevice(const QByteArray &mac)
{
    // As a click on the item: the selection handler fills the list.
    for (QTreeWidgetItemIterator it(ui.treeWidget); *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toByteArray() == mac) {
            ui.treeWidget->setCurrentItem(*it);
            return true;
        }
    }
    return false;
}
