// The main window's share of the connected-device list: the names the window keeps,
// handed to the list's pane (app/CDeviceListPane).

#include "QVZmonitor.h"

QJsonArray QVZmonitor::ListHookRows()
{
    return m_listPane->ListHookRows();
}
