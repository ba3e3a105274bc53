#pragma once
// Small stand-ins for the dialogs, windows and threads of later subsystems (agent
// list, switch settings window, tools, tree and panel views) that the main window
// creates and connects. Each keeps the name and the operations the window calls;
// its issue replaces it with the real class.

#include "MonitoringSettingsStore.h"

#include "catalog/CAddDeviceInfoManager.h"
#include "agents/BatchLaunch.h"
#include "common/QvzWorkerThread.h"
// The tool dialogs the window opens: monitoring settings, ping tool, web-access URL.
#include "tools/BaseSettingDialog.h"
#include "tools/CQVZAccessBrowseSetting.h"
#include "tools/PingSendDialog.h"

#include <QByteArray>
#include <QDialog>
#include <QPointer>
#include <QList>
#include <QWidget>

class CModelInfo;
class QVZmonitor;

// Kept for the address-change notice the window starts; it has nothing to do: the
// window follows the system's network configuration signals instead.
class CNotifyAddrChangeThread : public CQvzWorkerThread
{
    Q_OBJECT
public:
    explicit CNotifyAddrChangeThread(QVZmonitor *window);

protected:
    void run() override {}
};
