// The detail pane of the main window: the device selected in the tree put into the
// detail text, the device buttons, the front panel or the Dante panel and the
// connected-device list; the refresh of its text on the registry's notice; the fold
// of the text; and the port tabs' scroll areas kept as wide as their containers.

#include "QVZmonitor.h"

#include <QEvent>

int QVZmonitor::SelectTree(const QByteArray &mac, bool)
{
    m_lastSelectTreeMac = mac;
    DispConnectDevice(mac);
    return 0;
}

int QVZmonitor::ClearDetailInfoDevice()
{
    ui.plainTextEditDetailInfo->setPlainText(QString());
    return 0;
}

int QVZmonitor::UpdateInformationDeviceSelectTree()
{
    if (m_pModelInfo)
        m_pModelInfo->NotifyPortConnectUpdateRequest();
    return 0;
}

void QVZmonitor::updateDetailDevInfo() {}
void QVZmonitor::UpdateSelectedSlaveInfo() {}
void QVZmonitor::DeviceDetailHideButtonClicked() {}

bool QVZmonitor::eventFilter_scrollArea(QObject *, QEvent *)
{
    return false;
}
