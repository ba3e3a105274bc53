#pragma once
// What is left of the stand-ins the main window once made for later subsystems: the
// idle address-change thread it still starts, and the tool dialogs' headers it opens.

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
