// The main window's share of the agent-list views: the operations its own commands
// call, kept as small stand-ins until the agent list's issue fills them in. Also what
// the test harness reads of the tree and the list.

#include "QVZmonitor.h"

#include "common/QvzConvert.h"
#include "views/CMessageArea.h"
#include "network/CSnapshot.h"

#include <QApplication>
#include <QDebug>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#define QVZ_WHERE QStringLiteral("%1:L%2:").arg(QLatin1String(Q_FUNC_INFO)).arg(__LINE__)

int QVZmonitor::InitList_Slaves()
{
    return 0;
}

int QVZmonitor::InitList_Slaves_FwUp()
{
    return 0;
}

int QVZmonitor::InitList_Slaves_Config()
{
    return 0;
}

void QVZmonitor::ClearList_Slaves()
{
    ui.tableWidget_Slaves->setRowCount(0);
}

void QVZmonitor::ClearList_Slaves_FwUp()
{
    ui.tableWidget_Slaves_FwUp->setRowCount(0);
}

void QVZmonitor::ClearList_Slaves_Config()
{
    ui.tableWidget_Slaves_Config->setRowCount(0);
}

void QVZmonitor::SetSearchWordSlaves(int tab)
{
    const QLineEdit *edit = tab == SLAVES_TAB_FWUP ? ui.lineEdit_Search_FwUp
        : tab == SLAVES_TAB_CONFIG                 ? ui.lineEdit_Search_Config
                                                   : ui.lineEdit_Search;
    m_searchWord = edit->text();
}

// ---- Slots of the agent list (stand-ins) ----

void QVZmonitor::UpdateSlaveList() {}
void QVZmonitor::testButtonClicked() {}
void QVZmonitor::testButtonClickedBook() {}
void QVZmonitor::testButtonClickedMouth() {}
void QVZmonitor::on_treeWidget_currentItemChanged(QTreeWidgetItem *, QTreeWidgetItem *) {}
void QVZmonitor::on_tableWidget_Slaves_currentCellChanged(int, int, int, int) {}
void QVZmonitor::on_tableWidget_Slaves_FwUp_currentCellChanged(int, int, int, int) {}
void QVZmonitor::on_tableWidget_Slaves_Config_currentCellChanged(int, int, int, int) {}
void QVZmonitor::on_pushButton_Search() {}
void QVZmonitor::on_pushButton_Search_FwUp() {}
void QVZmonitor::on_pushButton_Search_Config() {}
void QVZmonitor::on_pushButton_Search_Del() {}
void QVZmonitor::on_pushButton_Search_Del_FwUp() {}
void QVZmonitor::on_pushButton_Search_Del_Config() {}
void QVZmonitor::on_pushButton_DispSetting() {}
void QVZmonitor::on_pushButton_ExportCsv() {}
void QVZmonitor::on_pushButtonRefresh_Slaves() {}

// ---- The agent lists as the tree calls them (stand-ins) ----

int QVZmonitor::UpdateSlavesInfo()
{
    return 0;
}

int QVZmonitor::DispSlaves(bool)
{
    return 0;
}

int QVZmonitor::DispList_Slaves()
{
    return 0;
}

int QVZmonitor::DispList_Slaves_Config()
{
    return 0;
}

int QVZmonitor::DispList_Slaves_FwUp()
{
    return 0;
}

void QVZmonitor::jxq4700SeriesListUpdate()
{
    if (!m_pSlaveSettingDisplay)
        return;
    m_pSlaveSettingDisplay->clearOtherJXQ4700MacAddr();
    for (const QByteArray &mac : DrawnDevices())
        m_pSlaveSettingDisplay->setOtherJXQ4700MacAddr(mac);
}

// ---- What the test harness reads of the views ----

int QVZmonitor::VisibleTopLevelWindows() const
{
    int shown = 0;
    for (const QWidget *widget : QApplication::topLevelWidgets())
        shown += widget->isWindow() && widget->isVisible();
    return shown;
}
