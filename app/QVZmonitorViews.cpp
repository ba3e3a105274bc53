// The main window's share of the agent-list views: the operations its own commands
// call, kept as small stand-ins until the agent list's issue fills them in. Also the
// test harness's control of a running window.

#include "QVZmonitor.h"

#include "common/QvzConvert.h"
#include "views/CMessageArea.h"
#include "network/CSnapshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QEvent>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTableWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <unistd.h>

#include <cstdio>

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
    for (const QByteArray &mac : DrawnDevices())
        m_pSlaveSettingDisplay->setOtherJXQ4700MacAddr(mac);
}

// ---- Test harness control (MESHLOOK_TEST_HOOKS=1) ----

namespace {

void WriteHookEvent(const QJsonObject &event)
{
    const QByteArray line = QJsonDocument(event).toJson(QJsonDocument::Compact) + '\n';
    fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    fflush(stdout);
}

class CFirstPaintWatch : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            WriteHookEvent({{"event", "shown"}});
            watched->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }
};

} // namespace

int QVZmonitor::VisibleTopLevelWindows() const
{
    int shown = 0;
    for (const QWidget *widget : QApplication::topLevelWidgets())
        shown += widget->isWindow() && widget->isVisible();
    return shown;
}

void QVZmonitor::StartTestHooks()
{
    // Lines on standard input: "state" writes the window's state, "tree" the tree's
    // items, "select <mac in hex>" selects that device's tree item, "list" writes the
    // connected-device list's rows, "resize <width> <height>" sizes the window,
    // "screenshot <path>" saves the window as drawn, "close" closes it.
    m_testHooks = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_testHooks, &QSocketNotifier::activated, this, &QVZmonitor::TestHookCommand);
    installEventFilter(new CFirstPaintWatch(this));
}

void QVZmonitor::TestHookCommand()
{
    static QByteArray pending;
    char buffer[256];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
        m_testHooks->setEnabled(false);
        return;
    }
    pending.append(buffer, static_cast<int>(n));
    int end;
    while ((end = pending.indexOf('\n')) >= 0) {
        const QByteArray command = pending.left(end).trimmed();
        pending.remove(0, end + 1);
        if (command == "close") {
            close();
        } else if (command == "tree") {
            WriteHookEvent({{"event", "tree"}, {"items", TreeHookItems()}});
        } else if (command.startsWith("select ")) {
            // As a click on the item: the selection handler fills the list.
            const QByteArray mac = QByteArray::fromHex(command.mid(7).trimmed());
            QTreeWidgetItem *found = nullptr;
            for (QTreeWidgetItemIterator it(ui.treeWidget); *it && !found; ++it) {
                if ((*it)->data(0, Qt::UserRole).toByteArray() == mac)
                    found = *it;
            }
            if (found)
                ui.treeWidget->setCurrentItem(found);
            WriteHookEvent({{"event", "select"}, {"mac", QString::fromLatin1(mac.toHex())}, {"found", found != nullptr}});
        } else if (command.startsWith("click ")) {
            // Clicks a button of the window by its object name.
            QAbstractButton *button = findChild<QAbstractButton *>(QString::fromLatin1(command.mid(6).trimmed()));
            if (button)
                button->click();
            WriteHookEvent({{"event", "click"}, {"found", button != nullptr}});
        } else if (command == "panel") {
            QJsonObject panel = PanelHookState();
            panel.insert(QStringLiteral("event"), QStringLiteral("panel"));
            WriteHookEvent(panel);
        } else if (command == "list") {
            WriteHookEvent({{"event", "list"}, {"rows", ListHookRows()}});
        } else if (command.startsWith("resize ")) {
            const QList<QByteArray> size = command.mid(7).simplified().split(' ');
            if (size.size() == 2)
                resize(size.at(0).toInt(), size.at(1).toInt());
            WriteHookEvent({{"event", "resize"}, {"width", width()}, {"height", height()}});
        } else if (command.startsWith("screenshot ")) {
            // The window as it is drawn now, as a PNG at the path given.
            const QString path = QString::fromUtf8(command.mid(11).trimmed());
            QSaveFile file(path);
            const bool saved = file.open(QIODevice::WriteOnly) && grab().save(&file, "PNG") && file.commit();
            WriteHookEvent({{"event", "screenshot"}, {"path", path}, {"saved", saved}});
        } else if (command == "state") {
            QList<CSlaveConnectInfo> agents;
            QList<CCompareMatchInfo> rows;
            QList<CModelDataInfo> records;
            if (m_pNetworkManager) {
                m_pNetworkManager->GetSlaveConnectInfoList(agents);
                m_pNetworkManager->GetCompareMatchInfoList(rows);
            }
            if (m_pModelInfo)
                m_pModelInfo->GetModelDataInfoList(records);
            QJsonArray messages;
            for (int row = 0; row < ui.tableWidgetMessage->rowCount(); ++row) {
                const QTableWidgetItem *item = ui.tableWidgetMessage->item(row, 1);
                messages.append(item ? item->text() : QString());
            }
            QJsonObject state{{"event", "state"},
                              {"interface", ui.comboBoxNetworkIF->currentText()},
                              {"mac", QVZCMN_ConvertMacAddr(m_seams->selected.Mac())},
                              {"agents", agents.size()},
                              {"treeRows", rows.size()},
                              {"records", records.size()},
                              {"messageVisible", ui.frameMessage->isVisible()},
                              {"messageRows", ui.tableWidgetMessage->rowCount()},
                              {"messages", messages},
                              {"activations", m_activationCount},
                              {"windows", VisibleTopLevelWindows()},
                              {"active", isActiveWindow()}};
            WriteHookEvent(state);
        }
    }
}
