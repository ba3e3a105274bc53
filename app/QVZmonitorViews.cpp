// The main window's share of the views still to come: the slots its form and
// constructor connect, kept as small stand-ins until their issues fill them in, the
// switch settings window's list of its family, and what the test harness reads of
// the windows.

#include "QVZmonitor.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "common/QvzConvert.h"
#include "views/CMessageArea.h"
#include "network/CSnapshot.h"

#include <QApplication>
#include <QDebug>
#include <QHash>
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
    CJXQ4700SettingDisplay *display = m_pSlaveSettingDisplay.data();
    // Refilled on every tree redraw: the names are read at once, not a record per switch.
    const QVector<QByteArray> drawn = DrawnDevices().toVector();
    const QVector<QString> names = m_pModelInfo ? m_pModelInfo->ReadModelNames(drawn) : QVector<QString>(drawn.size());
    StOtherSwitchesFill &last = m_otherSwitchesFill;
    // Left alone when it holds what the same input gave last time (a list nobody has
    // touched since still shares its data with the copy kept here).
    if (last.settingMac == display->getSettingMacAddr() && last.drawn == drawn
        && last.names == names && display->getOtherJXQ4700MacAddr() == last.filled)
        return;
    // The window keeps only the switches it can serve.
    display->clearOtherJXQ4700MacAddr();
    // A redraw names a few models many times over: each name is looked up once.
    QHash<QString, EModelNameType> types;
    const CAddDeviceInfoManager *catalogue = CAddDeviceInfoManager::getInstance();
    for (int i = 0; i < drawn.size(); ++i) {
        auto type = types.constFind(names.at(i));
        if (type == types.constEnd())
            type = types.insert(names.at(i), catalogue->getModelNameType(names.at(i)));
        display->setOtherJXQ4700MacAddr(drawn.at(i), *type);
    }
    last.settingMac = display->getSettingMacAddr();
    last.drawn = drawn;
    last.names = names;
    last.filled = display->getOtherJXQ4700MacAddr();
}

// ---- What the test harness reads of the views ----

int QVZmonitor::VisibleTopLevelWindows() const
{
    int shown = 0;
    for (const QWidget *widget : QApplication::topLevelWidgets())
        shown += widget->isWindow() && widget->isVisible();
    return shown;
}
