#pragma once
// What the switch settings window needs of the registry, the snapshot store and the
// main window. The main window answers with one line each; tests answer with a fake.
// The device-access facade is handed out as IQvzNetworkController.
//
// Threads: ModelNameType is also asked by the reading thread's start and may be called
// from any thread; everything else runs on the GUI thread.

#include "catalog/CAddDeviceInfoManager.h"
#include "catalog/CModelPortInfo.h"
#include "registry/IQvzRegistryHost.h"
#include "registry/LabelSaveTell.h"

#include <QByteArray>
#include <QList>
#include <QString>

class IQvzNetworkController;
class QWidget;

class IQvzSettingsWindowHost
{
public:
    virtual ~IQvzSettingsWindowHost() = default;

    // The facade every request of the window goes through; null makes them all fail.
    virtual IQvzNetworkController *SettingsFacade() = 0;

    // ---- The registry's records of one switch (empty or default for an unknown MAC) ----
    // The registry's catalogue index of the device.
    virtual EModelNameType ModelNameType(const QByteArray &mac) = 0;
    // The model name of the device record, as the catalogue knows models.
    virtual QString DeviceModelName(const QByteArray &mac) = 0;
    virtual QString TreeLabel(const QByteArray &mac) = 0;
    virtual QString SystemName(const QByteArray &mac) = 0;
    virtual QString SerialNumber(const QByteArray &mac) = 0;
    virtual QString ModelLabel(const QByteArray &mac) = 0;
    virtual bool SnapShotUse(const QByteArray &mac) = 0;
    // The detail record's energy-saving value; -1 while it is not known.
    virtual int EnergySaving(const QByteArray &mac) = 0;
    virtual QString ModelComment(const QByteArray &mac) = 0;
    // The user's label and comment, kept locally (nothing goes to the switch). The label
    // is kept in memory at once; the file is written on the save queue and `tell`
    // hears how that went (nothing when no save was made).
    virtual void ChangeModelLabel(const QByteArray &mac, const QString &label, const StLabelSaveTell &tell) = 0;
    virtual void ChangeModelComment(const QByteArray &mac, const QString &comment) = 0;
    // The ports the registry holds for the device, in its order.
    virtual QList<CModelPortInfo> ModelPortInfo(const QByteArray &mac) = 0;
    // The VLANs the registry holds for one port of a device (an empty record when none).
    virtual CModelVlanInfo PortVlanInfo(const QByteArray &mac, unsigned port) = 0;
    // Asks the registry to read the selected switch's ports and VLANs again.
    virtual void NotifyPortConnectUpdateRequest() = 0;

    // ---- The program's registered VLANs ----
    // Default entry first.
    virtual QList<vlanData_t> RegisteredVlanList() = 0;
    // Makes the list the registered one and saves the label-setting file; 0 when saved.
    virtual int ReadLabelSettingVlanList(QList<vlanData_t> *list) = 0;

    // ---- The main window ----
    // Refills the window's list of other switches it can serve (setOtherJXQ4700MacAddr).
    virtual void RefillOtherSwitches() = 0;
    // Ends the agent settings dialog the main window keeps for this opening.
    virtual void DeleteSlaveSettingDialog() = 0;
    virtual void EmitDetailDevInfoUpdate() = 0;
    virtual void EmitNetworkStateUpdate() = 0;
    virtual void EmitNotifyMessageDispRequest() = 0;
    virtual void EmitHistoryMessageDispRequest() = 0;
    // The CONFIG export and import of one switch, over `parent`.
    virtual void ConfigSaveClicked(QWidget *parent, const QByteArray &mac) = 0;
    virtual void ConfigApplyClicked(QWidget *parent, const QByteArray &mac) = 0;
    // Shows the VLAN registration dialog of the main window (not run: the caller goes on).
    virtual void OpenVlanRegistration() = 0;
};
