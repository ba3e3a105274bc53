// The Dante panel of a selected Dante device, and the detail pane's action buttons:
// the device's settings, its web page and the Dante Controller.

#include "QVZmonitor.h"

#include <QEvent>

int QVZmonitor::InitWidgetDANTE()
{
    return 0;
}

int QVZmonitor::DispDetailImageDevice4DANTE(const QByteArray &, CDanteInfo)
{
    return 0;
}

int QVZmonitor::ClearDANTEInfo()
{
    return 0;
}

void QVZmonitor::SlaveBaseSetting(QByteArray) {}
void QVZmonitor::DeleteSlaveSettingDialog() {}
void QVZmonitor::updateDANTEInfo() {}
void QVZmonitor::processFinishedDANTE(int, QProcess::ExitStatus) {}
void QVZmonitor::processErrorDANTE(QProcess::ProcessError) {}
void QVZmonitor::on_pushButtonClear_pressed() {}
void QVZmonitor::on_pushButtonClear_released() {}

bool QVZmonitor::eventFilter_pushButtonClear(QObject *, QEvent *)
{
    return false;
}
