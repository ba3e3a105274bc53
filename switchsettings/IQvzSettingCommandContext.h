#pragma once
// What the settings window's command object and reading thread need of the window and
// of the program: the facade, the window's working data, and a few facts the registry
// and the main window hold. The settings window implements it; tests give a fake. The
// command object asks it on the window's thread only; its worker sees a copy.

#include "catalog/CAddDeviceInfoManager.h"
#include "registry/IQvzRegistryHost.h"

#include <QByteArray>
#include <QList>

class CJXQ4700SettingData;
class IQvzNetworkController;

class IQvzSettingCommandContext
{
public:
    virtual ~IQvzSettingCommandContext() = default;

    // The facade every request goes through; null makes every request fail.
    virtual IQvzNetworkController *NetworkController() = 0;
    // The working data of the switch being edited (GUI thread only, except the
    // VLAN-list copies it hands out under its lock).
    virtual CJXQ4700SettingData *SettingData() = 0;
    // 0 the JXQ4700 family, 1 every other model. Any thread.
    virtual int getDispModelType(const QByteArray &mac) = 0;
    // Whether the registry shows a link on this port of the edited switch.
    virtual bool isPortLinkup(unsigned port) = 0;
    // The registry's catalogue index of a device.
    virtual EModelNameType ModelNameTypeOf(const QByteArray &mac) = 0;
    // Asks the registry to read the selected switch's ports and VLANs again.
    virtual void NotifyPortConnectUpdateRequest() = 0;
    // Makes the list the program's registered VLAN list and saves the label-setting file.
    virtual int ReadLabelSettingVlanList(QList<vlanData_t> *list) = 0;
    // The VLAN IDs the registry holds for the ports of the other switches the window
    // serves: registered VLANs a factory reset of this switch must keep.
    virtual QList<int> OtherSwitchVlanIds() = 0;
};
