// The front panel of the selected switch or access point: the tab set, the panel
// picture, the dispatch of the current tab's port icons, the port-state tab, the
// stack member shown and its buttons, and the slots of the registry's notices.

#include "QVZmonitor.h"

#include <QRect>

int QVZmonitor::InitTab()
{
    AddTabBandwidthUsage();
    AddTabPoEFeedingCondition();
    ui.tabWidgetSlaveImage->setStyleSheet(QStringLiteral(
        "QTabWidget::pane{border:0px}QTabBar::tab{background:rgb(56, 56, 56);color:white;margin-right:5px;min-height:"
        "30px;min-width:80px;padding: 5px;}QTabBar::tab:selected, QTabBar::tab:hover{background:rgb(96, 96, "
        "96);color:white;}QTabBar::tab:selected{background:rgb(76, 76, 76);color:white;}"));
    ui.labelPortState->setPixmap(QPixmap());
    if (m_tabUsage.picture)
        m_tabUsage.picture->setPixmap(QPixmap());
    ui.labelPortState->setMinimumWidth(0);
    ui.scrollAreaWidgetContents->setMinimumWidth(0);
    ui.labelStackNo->hide();
    HidePortIcon();
    return 0;
}

int QVZmonitor::ProcTabChange(int index)
{
    m_detailTab = index;
    return 0;
}

int QVZmonitor::DispFormatDetailImageDevice4Slave(const QByteArray &, int)
{
    return 0;
}

int QVZmonitor::DispDetailImageDevice4Slave(const QByteArray &mac)
{
    return mac.isEmpty() ? 0x10000001 : 0;
}

int QVZmonitor::HidePortIcon()
{
    return 0;
}

int QVZmonitor::ClearFormatDetailImageDevice4Slave(int)
{
    return 0;
}

int QVZmonitor::HidePortStateIcon()
{
    return 0;
}

QString QVZmonitor::GetPathPanelIcon(const QByteArray &)
{
    return QString();
}

QRect QVZmonitor::GetGeometryPortIcon(EModelNameType, int, unsigned)
{
    return QRect();
}

bool QVZmonitor::IsPortIconDisp(unsigned, bool)
{
    return false;
}

bool QVZmonitor::JdgDispStack(int *)
{
    return false;
}

void QVZmonitor::updateConnectPortInfo() {}
void QVZmonitor::updateWirelessAPInfo() {}
void QVZmonitor::updateImageDevice() {}
void QVZmonitor::stackNumberDisplay(QByteArray) {}
void QVZmonitor::stackIDDisplay(QByteArray) {}
void QVZmonitor::on_tabWidgetSlaveImage_currentChanged(int) {}
void QVZmonitor::on_PushStack1Button() {}
void QVZmonitor::on_PushStack2Button() {}
void QVZmonitor::on_PushStack3Button() {}
void QVZmonitor::on_PushStack4Button() {}
