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

// The VLAN registration dialog.
class CQVZVlanIdSetting : public QDialog
{
    Q_OBJECT
public:
    explicit CQVZVlanIdSetting(QWidget *parent);
};

// The settings window of the JXQ4700 and JXQ4610 families; hidden until a switch is opened.
class CJXQ4700SettingDisplay : public QWidget
{
    Q_OBJECT
public:
    // `window`: whose agent settings dialog closing ends (may be null).
    explicit CJXQ4700SettingDisplay(QVZmonitor *window = nullptr);
    // Prepares the window for one switch.
    void initialize(const QByteArray &mac) { m_mac = mac; }
    QByteArray getSettingMacAddr() const { return m_mac; }
    // The other switches of its family the window offers.
    void clearOtherJXQ4700MacAddr() { m_others.clear(); }
    void setOtherJXQ4700MacAddr(const QByteArray &mac)
    {
        if (mac != m_mac && !m_others.contains(mac))
            m_others.append(mac);
    }
    QList<QByteArray> OtherJXQ4700MacAddr() const { return m_others; }
    // How often its close handling ran. Closing ends the agent settings dialog the
    // main window keeps for it (QVZmonitor::DeleteSlaveSettingDialog).
    int CloseCount() const { return m_closes; }

signals:
    // The user asks for the switch's firmware update over `parent` (the hidden agent
    // settings dialog runs it).
    void FirmwareUpdate(QPointer<QWidget> parent, QByteArray mac);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<QVZmonitor> m_window;
    QByteArray m_mac;
    QList<QByteArray> m_others;
    int m_closes = 0;
};

// ---- The step-1 dialogs of the batch operations, as the batch launch runs them ----
// Each takes the marked agents in route order; the firmware and CONFIG import ones
// take the transfer's reply counts the window forwards (on the GUI thread).
class FwSelFileDialog : public QDialog, public IQvzBatchProgressSink
{
    Q_OBJECT
public:
    FwSelFileDialog(const QList<QByteArray> &macs, QWidget *parent);
    QList<QByteArray> Macs() const { return m_macs; }
    void SetMaxReplyCount(int count) override { m_maxReplyCount = count; }
    void SetReplyCount(int count, const QByteArray &mac) override
    {
        m_replyCount = count;
        m_replyMac = mac;
    }
    int MaxReplyCount() const { return m_maxReplyCount; }
    int ReplyCount() const { return m_replyCount; }
    QByteArray ReplyMac() const { return m_replyMac; }

private:
    QList<QByteArray> m_macs;
    int m_maxReplyCount = 0;
    int m_replyCount = 0;
    QByteArray m_replyMac;
};

// ---- end of the batch step-1 dialogs ----

// The batch firmware-update dialog (only its pointer is kept).

class SlavesFwupDialog : public QDialog
{
    Q_OBJECT
};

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
