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

// ---- The notices of the model and their views ----

void QVZmonitor::ConnectViewNotices()
{
    for (int view = 0; view < VIEW_COUNT; ++view) {
        // The tree was always drawn from a queued notice; the other views are drawn in
        // place for a notice of this thread, as their slots were called.
        m_viewRedraws[view] = new CQvzViewRedraw(
            QvzTiming::ViewRedraw, [this, view](unsigned what) { RedrawView(static_cast<EView>(view), what); }, this,
            view != VIEW_TREE);
    }
    // Direct: the notice only marks its view (from whichever thread tells it); the
    // redraw runs on this thread, once for all the notices of its interval.
    const auto ask = [this](EView view, unsigned what) {
        return [redraw = m_viewRedraws[view], what] { redraw->Ask(what); };
    };
    connect(this, &QVZmonitor::NotifyNetworkStateUpdate, this, ask(VIEW_TREE, WHAT_TREE_NETWORK), Qt::DirectConnection);
    connect(this, &QVZmonitor::NotifyDanteClockStatus, this, ask(VIEW_TREE, WHAT_TREE_CLOCK), Qt::DirectConnection);
    connect(this, &QVZmonitor::NotifyListUpdateRequest, this, ask(VIEW_LIST, 1), Qt::DirectConnection);
    connect(this, &QVZmonitor::NotifyDetailDevInfoUpdate, this, ask(VIEW_DETAIL, 1), Qt::DirectConnection);
    connect(this, &QVZmonitor::NotifyConnectPortInfoUpdate, this, ask(VIEW_PANEL, WHAT_PANEL_PORTS),
            Qt::DirectConnection);
    connect(this, &QVZmonitor::NotifyWirelessAPInfoUpdate, this, ask(VIEW_PANEL, WHAT_PANEL_WIRELESS),
            Qt::DirectConnection);
    connect(this, &QVZmonitor::NotifyDANTEInfoUpdate, this, ask(VIEW_DANTE, 1), Qt::DirectConnection);
    connect(this, &QVZmonitor::NotifyNotifyMessageDispRequest, this, ask(VIEW_EVENTS, WHAT_EVENTS_CAUTIONS),
            Qt::DirectConnection);
    connect(this, &QVZmonitor::NotifyHistoryMessageDispRequest, this, ask(VIEW_EVENTS, WHAT_EVENTS_HISTORY),
            Qt::DirectConnection);
}

void QVZmonitor::RedrawView(EView view, unsigned what)
{
    ++m_viewRedrawCount[view];
    switch (view) {
    case VIEW_TREE:
        // The whole redraw covers the clock marks as well.
        if (what & WHAT_TREE_NETWORK)
            updateNetworkState();
        else
            UpdateDanteClockStatus();
        break;
    case VIEW_LIST:
        requestListUpdate();
        break;
    case VIEW_DETAIL:
        updateDetailDevInfo();
        break;
    case VIEW_PANEL:
        if (what & WHAT_PANEL_WIRELESS)
            updateWirelessAPInfo();
        if (what & WHAT_PANEL_PORTS)
            updateConnectPortInfo();
        break;
    case VIEW_DANTE:
        updateDANTEInfo();
        break;
    case VIEW_EVENTS:
        if (!m_messageArea)
            break;
        if (what & WHAT_EVENTS_CAUTIONS)
            m_messageArea->requestNotifyMessageDisp();
        if (what & WHAT_EVENTS_HISTORY)
            m_messageArea->requestHistoryMessageDisp();
        break;
    case VIEW_COUNT:
        break;
    }
}
