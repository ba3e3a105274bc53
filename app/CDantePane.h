#pragma once
// The Dante panel of a selected Dante device, and the detail pane's action buttons:
// the device's settings, its web page and the Dante Controller, with the process the
// Dante Controller is started through.
//
// Everything here runs on the GUI thread.

#include "DanteControllerLauncher.h"

#include "app/forms/QVZmonitorForm.h"
#include "catalog/CAddDeviceInfoManager.h"

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QString>

class CDanteInfo;
class CJXQ4700SettingDisplay;
class CModelInfo;
class CNetworkManager;
class IQvzUserDialogs;
class QEvent;
class QMutex;
class SlaveSettingDialog;

// What the Dante pane needs of the core and of the rest of the window.
class IDantePaneHost
{
public:
    virtual ~IDantePaneHost() = default;
    virtual CModelInfo *Registry() = 0;
    virtual CNetworkManager *Network() = 0;
    virtual IQvzUserDialogs &Dialogs() = 0;
    virtual QWidget *DialogParent() = 0;
    // The display mutex of the window's redraw slots.
    virtual QMutex &DisplayMutex() = 0;
    // Whether the Dante features are on.
    virtual bool DanteEnabled() = 0;
    // The device the tree shows selected, and its kind.
    virtual QByteArray SelectedTreeMac() = 0;
    virtual bool IsDanteDevice(const QByteArray &mac) = 0;
    // Reads the selected device again and redraws its detail.
    virtual void RefreshSelectedDevice() = 0;
    // False when the user keeps a running snapshot (asked first).
    virtual bool ConfirmSnapshotStop() = 0;
    virtual void ShowWarning(const QString &title, const QString &text) = 0;
    // The switch settings window, and the agent settings dialog the window hands out
    // (GetSlaveSettingDialog).
    virtual CJXQ4700SettingDisplay *SwitchSettingWindow() = 0;
    virtual SlaveSettingDialog *CurrentSlaveSettingDialog() = 0;
    virtual void SetCurrentSlaveSettingDialog(SlaveSettingDialog *dialog) = 0;
    // A new agent settings dialog over the window (the caller runs or keeps it).
    virtual SlaveSettingDialog *NewSlaveSettingDialog(const QByteArray &mac, EModelNameType index,
                                                      bool snapshotUse) = 0;
};

class CDantePane : public QObject
{
    Q_OBJECT

public:
    CDantePane(Ui::QVZmonitorClass &ui, IDantePaneHost &host, QObject *parent);
    ~CDantePane() override;

    // The Dante Controller's process (no parent; DeleteControllerProcess ends it).
    void InitControllerProcess();
    void DeleteControllerProcess();
    QProcess *DanteControllerProcess() const { return m_danteControllerProcess; }
    // Replaces the launcher (QvzLaunchDanteController); for tests.
    void SetDanteControllerLauncher(QvzDanteControllerLauncher launcher) { m_danteControllerLauncher = std::move(launcher); }
    // Starts the Dante Controller through the launcher; 0.
    int startDANTEController();

    int InitWidgetDANTE();
    void updateDANTEInfo();
    int DispDetailImageDevice4DANTE(const QByteArray &mac, const CDanteInfo &info);
    int ClearDANTEInfo();
    // The Dante panel as the test harness reads it: shown, the device name, the lock
    // state its picture tells ("locked", "unlocked" or empty) and the data line.
    QJsonObject DanteHookState() const;

    void SlaveBaseSetting(const QByteArray &mac);
    void DeleteSlaveSettingDialog();
    // A settings button of an agent row: the row's MAC is the button's accessible name.
    void BaseSettingOfRow(QObject *source);

    // The buttons.
    void ClearClicked();
    void ClearPressed();
    void ClearReleased();
    // Hover pictures of the clear button; true when consumed.
    bool ClearButtonEvent(QObject *watched, QEvent *event);
    void RefreshClicked();
    void BaseSettingClicked();
    void WebSettingClicked();
    void DanteControllerClicked();

public slots:
    void processFinishedDANTE(int exitCode, QProcess::ExitStatus status);
    void processErrorDANTE(QProcess::ProcessError error);

private:
    Ui::QVZmonitorClass &ui;
    IDantePaneHost &m_host;
    QProcess *m_danteControllerProcess = nullptr;
    QvzDanteControllerLauncher m_danteControllerLauncher = QvzLaunchDanteController;
    // The agent settings dialog made for the current opening of the switch settings
    // window; the window's close deletes only this one.
    QPointer<SlaveSettingDialog> m_settingWindowDialog;
};
