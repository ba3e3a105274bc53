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

int QVZmonitor::InitTree()
{
    ui.treeWidget->clear();
    ui.treeWidget->setColumnWidth(0, 150);
    ui.treeWidget->resizeColumnToContents(1);
    return 0;
}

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
void QVZmonitor::on_pushButton_FwUp() {}
void QVZmonitor::on_pushButton_Config_Apply() {}
void QVZmonitor::on_pushButton_Config_Save() {}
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
    for (const QByteArray &mac : qAsConst(m_drawnDevices))
        m_pSlaveSettingDisplay->setOtherJXQ4700MacAddr(mac);
}

// ---- What the test harness reads of the views ----

QJsonArray QVZmonitor::TreeHookItems()
{
    auto image = [](const QIcon &icon) {
        const QList<QSize> sizes = icon.availableSizes();
        return sizes.isEmpty() ? QImage() : icon.pixmap(sizes.first()).toImage();
    };
    QJsonArray items;
    for (QTreeWidgetItemIterator it(ui.treeWidget); *it; ++it) {
        const QTreeWidgetItem *item = *it;
        int depth = 0;
        for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
            ++depth;
        const QByteArray mac = item->data(0, Qt::UserRole).toByteArray();
        const QImage icon = image(item->icon(0));
        const QString mark = icon == image(CreateIconAbonormalDevice(mac, KIND_ABNORMAL_ICON_ALERT)) ? "alert"
            : icon == image(CreateIconAbonormalDevice(mac, KIND_ABNORMAL_ICON_INFO))                ? "info"
                                                                                                    : "plain";
        items.append(QJsonObject{{"depth", depth},
                                 {"mac", QString::fromLatin1(mac.toHex())},
                                 {"label", item->text(0)},
                                 {"count", item->text(1)},
                                 {"mark", mark},
                                 {"gray", item->foreground(0).color() == QColor(Qt::gray)},
                                 {"selected", item->isSelected()}});
    }
    return items;
}

QJsonArray QVZmonitor::ListHookRows()
{
    const auto text = [this](int row, int column) {
        const QTableWidgetItem *item = ui.tableWidget->item(row, column);
        return item ? item->text() : QString();
    };
    QJsonArray rows;
    for (int row = 0; row < ui.tableWidget->rowCount(); ++row) {
        const QTableWidgetItem *port = ui.tableWidget->item(row, 0);
        const QVariant colour = port ? port->data(Qt::BackgroundRole) : QVariant();
        const auto *kind = qobject_cast<const QLabel *>(ui.tableWidget->cellWidget(row, 3));
        rows.append(QJsonObject{{"port", text(row, 0)},
                                {"mac", text(row, 10)},
                                {"colour", colour.isValid() ? colour.value<QColor>().name() : QString()},
                                {"picture", kind && !kind->pixmap(Qt::ReturnByValue).isNull()}});
    }
    return rows;
}

int QVZmonitor::VisibleTopLevelWindows() const
{
    int shown = 0;
    for (const QWidget *widget : QApplication::topLevelWidgets())
        shown += widget->isWindow() && widget->isVisible();
    return shown;
}
