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

// ---- The step-1 dialogs of the batch operations, as the batch launch runs them ----
// Each takes the marked agents in route order; the firmware and CONFIG import ones
// take the transfer's reply counts the window forwards (on the GUI thread).
class ConfigApplySelFileDialog : public QDialog, public IQvzBatchProgressSink
{
    Q_OBJECT
public:
    ConfigApplySelFileDialog(const QList<QByteArray> &macs, QWidget *parent);
    QList<QByteArray> Macs() const { return m_macs; }
    void SetMaxReplyCount(int count) override { m_maxReplyCount = count; }
    void SetReplyCount(int count) { m_replyCount = count; }
    void SetReplyCount(int count, const QByteArray &) override { SetReplyCount(count); }
    int MaxReplyCount() const { return m_maxReplyCount; }
    int ReplyCount() const { return m_replyCount; }

private:
    QList<QByteArray> m_macs;
    int m_maxReplyCount = 0;
    int m_replyCount = 0;
};

class ConfigSaveSelDirDialog : public QDialog
{
    Q_OBJECT
public:
    ConfigSaveSelDirDialog(const QList<QByteArray> &macs, QWidget *parent);
    QList<QByteArray> Macs() const { return m_macs; }

private:
    QList<QByteArray> m_macs;
};
// ---- end of the batch step-1 dialogs ----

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
