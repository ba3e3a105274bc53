#pragma once
// Small stand-ins for the dialogs, windows and threads of later subsystems (agent
// list, switch settings window, tools, tree and panel views) that the main window
// creates and connects. Each keeps the name and the operations the window calls;
// its issue replaces it with the real class.

#include "MonitoringSettingsStore.h"

#include "catalog/CAddDeviceInfoManager.h"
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

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QPointer<QVZmonitor> m_window;
    QByteArray m_mac;
    QList<QByteArray> m_others;
    int m_closes = 0;
};

// The agent settings dialog of one device: run modally by the settings button, or
// kept hidden beside the switch settings window.
class SlaveSettingDialog : public QDialog
{
    Q_OBJECT
public:
    SlaveSettingDialog(const QByteArray &mac, EModelNameType index, bool snapshotUse, QWidget *parent);
    QByteArray Mac() const { return m_mac; }
    EModelNameType ModelNameType() const { return m_index; }
    bool SnapshotUse() const { return m_snapshotUse; }

private:
    QByteArray m_mac;
    EModelNameType m_index;
    bool m_snapshotUse;
};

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
