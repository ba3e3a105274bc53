// The main window's settings menu and the window events that change its saved layout;
// the settings themselves are CWindowSettings'.

#include "QVZmonitor.h"

void QVZmonitor::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    ScheduleLayoutSave();
}

void QVZmonitor::moveEvent(QMoveEvent *event)
{
    QMainWindow::moveEvent(event);
    ScheduleLayoutSave();
}

void QVZmonitor::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        ScheduleLayoutSave();
}

void QVZmonitor::basicSettingClicked()
{
    m_windowSettings->EditMonitoringSettings(this);
}
