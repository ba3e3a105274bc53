// The main window's share of the views still to come: the slots its form and
// constructor connect, kept as small stand-ins until their issues fill them in, the
// switch settings window's list of its family, and what the test harness reads of
// the windows.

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

// ---- Slots of the views (stand-ins) ----

void QVZmonitor::testButtonClicked() {}
void QVZmonitor::testButtonClickedBook() {}
void QVZmonitor::testButtonClickedMouth() {}
void QVZmonitor::on_treeWidget_currentItemChanged(QTreeWidgetItem *, QTreeWidgetItem *) {}

void QVZmonitor::jxq4700SeriesListUpdate()
{
    if (!m_pSlaveSettingDisplay)
        return;
    // The window keeps only the switches it can serve.
    m_pSlaveSettingDisplay->clearOtherJXQ4700MacAddr();
    // Refilled on every tree redraw: the names are read at once, not a record per switch.
    const QVector<QByteArray> drawn = DrawnDevices().toVector();
    const QVector<QString> names = m_pModelInfo ? m_pModelInfo->ReadModelNames(drawn) : QVector<QString>(drawn.size());
    for (int i = 0; i < drawn.size(); ++i)
        m_pSlaveSettingDisplay->setOtherJXQ4700MacAddr(drawn.at(i), names.at(i));
}

// ---- What the test harness reads of the views ----

int QVZmonitor::VisibleTopLevelWindows() const
{
    int shown = 0;
    for (const QWidget *widget : QApplication::topLevelWidgets())
        shown += widget->isWindow() && widget->isVisible();
    return shown;
}
